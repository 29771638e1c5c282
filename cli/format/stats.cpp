/*
 * Sums up a log rather than listing it: Add takes one item at a time and keeps running figures,
 * and Finish turns them into one JSON object or a text report. Totals, the earliest and latest
 * time and the counts per day are kept on the calling thread, while names go either to a counter
 * there or to one with a thread of its own. Both report forms read the same members and change
 * none. Nothing is written before Finish, which must come once, after the last Add.
 */
#include "cli/format/stats.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/base/item_fields.h"
#include "cli/format/name_count_thread.h"
#include "cli/format/name_counter.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/settings/format_choice.h"
#include "cli/time/iso_time.h"
#include "cli/time/zone_time.h"

namespace kelpalog {
namespace {

using kelpa::LogItem;

struct DayCounts {
  std::uint64_t in = 0;
  std::uint64_t out = 0;
};

// Days since 1970-01-01, rounded down also before it.
std::int64_t DayOf(UnixSeconds seconds) {
  // Plain division rounds towards zero and would put second -1 in day 0. Here (-1 - 86399) / 86400
  // gives -1; -86400 gives -1 too, and -86401 gives -2.
  return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

// Each item counts in one of incoming_ and outgoing_, and in one of without_time_ and a day, so
// the days' sums plus without_time_ make the total.
class StatsWriter final : public ItemSink {
 public:
  StatsWriter(bool json, bool raw_names, std::size_t top_names, const LocalZone& local_zone,
              bool count_names_beside, Output& out)
      : json_(json),
        raw_names_(raw_names),
        top_names_(top_names),
        local_zone_(local_zone),
        out_(out) {
    // This starts the thread. The choice holds for the writer's whole life, so just one of the two
    // counters ever receives names.
    if (count_names_beside) names_beside_.emplace();
  }

  void Add(const LogItem& item) override {
    const bool incoming = item.direction == 'I';
    ++(incoming ? incoming_ : outgoing_);
    // A time of 0 means the item has none: it stays in the totals but must not pull first_ back to
    // 1970 or open a day there.
    if (item.time == 0) {
      ++without_time_;
    } else {
      const UnixSeconds time = item.time;
      // Minimum and maximum, not the first and last item seen, so items out of order still give
      // the right range.
      first_ = std::min(first_.value_or(time), time);
      last_ = std::max(last_.value_or(time), time);
      DayCounts& day = CountsOfDay(time);
      ++(incoming ? day.in : day.out);
    }
    if (names_beside_) {
      names_beside_->Add(NameBytes(item));
    } else {
      names_.Add(NameBytes(item));
    }
  }

  void Finish() override {
    names_.Flush();
    // Finish waits for the thread and rethrows its failure, so a failed count leaves no partial
    // report. top_ must be filled before the text is built, as both forms read it.
    const NameCounter& names = names_beside_ ? names_beside_->Finish() : names_;
    top_ = names.Top(top_names_);
    std::string text;
    if (json_) {
      AppendJson(text);
    } else {
      AppendText(text);
    }
    out_.Write(text);
  }

 private:
  // A log's items come in time order, mostly many to a day: the last day's counts are kept at
  // hand, and the zone's offset looked up when it may have changed.
  DayCounts& CountsOfDay(UnixSeconds time) {
    // The span includes begin but not end. Items out of order just cost more lookups.
    if (local_zone_ != nullptr && (time < offset_.begin || time >= offset_.end)) {
      offset_ = local_zone_->SpanAt(time);
    }
    // Shifting before the division makes days break at local midnight: 1704060000 is 22:00 UTC on
    // 2023-12-31, but with 7200 added it falls in day 19723, 2024-01-01.
    const std::int64_t day = DayOf(time + offset_.east);
    if (last_day_ == nullptr || day != last_day_number_) {
      // A map's elements stay where they are when others are inserted, so this pointer remains
      // valid as days are added.
      last_day_ = &days_[day];
      last_day_number_ = day;
    }
    return *last_day_;
  }

  void AppendTime(std::string& text, UnixSeconds time) const {
    TimeWriter writer(local_zone_, false);
    char put[kPutRoom];
    text.append(put, writer.Put(put, time));
  }

  static void AppendDay(std::string& text, std::int64_t day) {
    char put[kPutRoom];
    // The UTC writer serves local days too: the offset is already in the day number, and applying
    // it again could shift the date.
    IsoUtcWriter writer('T', false);
    // "YYYY-MM-DDT00:00:00" without its time of day.
    const char* end = writer.Put(put, day * 86400);
    text.append(put, static_cast<std::size_t>(end - put) - 9);
  }

  void AppendText(std::string& text) const {
    const auto row = [&text](std::string_view label, std::uint64_t value) {
      text += label;
      AppendInteger(text, static_cast<std::int64_t>(value));
      text += '\n';
    };
    row("items         ", incoming_ + outgoing_);
    row("  in          ", incoming_);
    row("  out         ", outgoing_);
    if (without_time_ != 0) row("without time  ", without_time_);
    const auto time_row = [&](std::string_view label, const std::optional<UnixSeconds>& time) {
      text += label;
      if (time) {
        AppendTime(text, *time);
      } else {
        text += '-';
      }
      text += '\n';
    };
    time_row("first         ", first_);
    time_row("last          ", last_);
    const auto right_aligned = [&text](std::uint64_t value, std::size_t width) {
      std::string number;
      AppendInteger(number, static_cast<std::int64_t>(value));
      // The test keeps the unsigned subtraction from wrapping. 1234 in width 10 gets six spaces; a
      // number wider than its column is written whole and pushes the rest right.
      text.append(number.size() < width ? width - number.size() : 0, ' ');
      text += number;
    };
    if (!days_.empty()) {
      text +=
          local_zone_ ? "per day             in      out\n" : "per day (UTC)       in      out\n";
      for (const auto& [day, counts] : days_) {
        text += "  ";
        AppendDay(text, day);
        right_aligned(counts.in, 10);
        right_aligned(counts.out, 9);
        text += '\n';
      }
    }
    if (top_.empty()) return;
    text += "top names\n";
    std::string name;
    for (const auto& [bytes, times] : top_) {
      right_aligned(times, 8);
      text += "  ";
      name.clear();
      AppendName(name, bytes, raw_names_);
      AppendTsvField(text, name);
      text += '\n';
    }
  }

  void AppendJson(std::string& text) const {
    const auto number = [&text](std::string_view key, std::uint64_t value) {
      text += key;
      AppendInteger(text, static_cast<std::int64_t>(value));
    };
    // Writes two members for each key, the time as text and as seconds. Both are null when no item
    // had a time, so the keys are present either way.
    const auto time = [&](std::string_view key, const std::optional<UnixSeconds>& value) {
      text += ",\"";
      text += key;
      text += "\":";
      if (!value) {
        text += "null,\"";
        text += key;
        text += "_seconds\":null";
        return;
      }
      text += '"';
      AppendTime(text, *value);
      text += "\",\"";
      text += key;
      text += "_seconds\":";
      AppendInteger(text, *value);
    };
    number("{\"items\":", incoming_ + outgoing_);
    number(",\"in\":", incoming_);
    number(",\"out\":", outgoing_);
    number(",\"without_time\":", without_time_);
    time("first", first_);
    time("last", last_);
    text += ",\"days\":[";
    for (const auto& [day, counts] : days_) {
      // A closing '[' means no element has been written yet, so no comma is due; later elements
      // follow a '}'.
      text += text.back() == '[' ? "{\"day\":\"" : ",{\"day\":\"";
      AppendDay(text, day);
      number("\",\"in\":", counts.in);
      number(",\"out\":", counts.out);
      text += '}';
    }
    text += "],\"top_names\":[";
    std::string name;
    for (const auto& [bytes, times] : top_) {
      text += text.back() == '[' ? "{\"name\":" : ",{\"name\":";
      name.clear();
      AppendName(name, bytes, raw_names_);
      AppendJsonString(text, name, raw_names_);
      number(",\"count\":", times);
      text += '}';
    }
    text += "]}\n";
  }

  bool json_;
  bool raw_names_;
  std::size_t top_names_;
  LocalZone local_zone_;
  Output& out_;
  std::uint64_t incoming_ = 0;
  std::uint64_t outgoing_ = 0;
  std::uint64_t without_time_ = 0;
  std::optional<UnixSeconds> first_;
  std::optional<UnixSeconds> last_;
  NameCounter names_;                            // counted on the walk's thread, or
  std::optional<NameCountThread> names_beside_;  // on one of their own
  std::vector<std::pair<std::string, std::uint64_t>> top_;
  std::map<std::int64_t, DayCounts> days_;  // by days since 1970-01-01 in the shown zone
  DayCounts* last_day_ = nullptr;
  std::int64_t last_day_number_ = 0;
  // An empty span, so the first timed item looks its offset up when there is a zone.
  OffsetSpan offset_{0, 0, 0};  // the last one looked up; UTC's 0 without a zone
};

}  // namespace

std::unique_ptr<ItemSink> MakeStatsWriter(const Options& options, Format format,
                                          const TimeZone& zone, Output& out) {
  // The writer keeps the zone's address and a reference to `out`, so both must outlive it. Formats
  // other than JSONL get the text report.
  return std::make_unique<StatsWriter>(
      format == Format::kJsonl, options.raw_names, options.top_names,
      ShowsLocalTime(options) ? &zone : nullptr,
      // The walk keeps one processor busy; counting names beside it is worth a second.
      options.jobs > 1, out);
}

}  // namespace kelpalog
