// The record walk in a reading of the caller's: its record rule and its stamp conversion.
#include "records/get_item.h"
#include "records/record_walk.h"

namespace kelpa {
namespace {

// A caller's reading under `rule`: the record's stamp line (none: 0) turned into seconds by the
// caller's converter, and a record that the host's rule passes over noted in the memo, whether
// the name-line rule opened it or the host's rule passed it over.
template <RecordRule rule>
struct CallerReading {
  static constexpr RecordRule kRule = rule;
  static std::int32_t Seconds(TextPos stamp, SearchState&, const StampConverter& stamps,
                              SearchMemo&) noexcept {
    return stamp == nullptr ? 0 : stamps(stamp);
  }
  static void NameLineOpened(const StampConverter&, SearchMemo& memo) noexcept {
    memo.name_line_opened = true;
  }
  static void NameLinePassedOver(const StampConverter&, SearchMemo& memo) noexcept {
    ++memo.name_lines_passed_over;
  }
};
template <RecordRule rule>
using CallerWalk = RecordWalk<CallerReading<rule>, const StampConverter&, SearchMemo&>;

}  // namespace

TextPos GetItemRemembering(SearchState& state, SearchMemo& memo, const Reading& reading,
                           TextPos text_start, TextPos pos, LogItem& item) noexcept {
  const StampConverter stamps = reading.stamps;
  return WalkRemembering(memo, pos, [&](const auto& scan) noexcept {
    return reading.records == RecordRule::kNameLineShape
               ? CallerWalk<RecordRule::kNameLineShape>::GetItemWith(scan, state, stamps, memo,
                                                                     text_start, pos, item)
               : CallerWalk<RecordRule::kPlugin>::GetItemWith(scan, state, stamps, memo, text_start,
                                                              pos, item);
  });
}

}  // namespace kelpa
