/*
 * Keeps running totals while items arrive through Add and turns them into one block of text in
 * Finish, which passes it on in a single Write. Names are counted by the bytes NameBytes gives and
 * converted only when printed. Both layouts, aligned text and JSON, take their names from
 * TopNames. Finish resets nothing, so a second call would write the same totals again.
 */
#include "cli/stats.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/iso_time.h"
#include "cli/text_escape.h"

namespace kelpalog {
namespace {

using kelpa::LogItem;

// Lets the table be searched with a string_view, so counting a known name allocates nothing.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

class StatsWriter final : public ItemSink {
 public:
  StatsWriter(bool json, bool raw_names, std::size_t top_names, Output& out)
      : json_(json), raw_names_(raw_names), top_names_(top_names), out_(out) {}

  void Add(const LogItem& item) override {
    // Anything but 'I' counts as outgoing, so the two counters always add up to the items total.
    ++(item.direction == 'I' ? incoming_ : outgoing_);
    // A time of 0 means no stamp. Such items stay out of first_ and last_, which would otherwise
    // be pulled to 1970.
    if (item.time == 0) {
      ++without_time_;
    } else {
      // value_or seeds each bound with the item's own time, so the first stamped item sets both,
      // and items may come in any order.
      first_ = std::min(first_.value_or(item.time), static_cast<UnixSeconds>(item.time));
      last_ = std::max(last_.value_or(item.time), static_cast<UnixSeconds>(item.time));
    }
    const std::string_view name = NameBytes(item);
    // Looked up by view first; a std::string key is built only for a name not seen before.
    if (const auto counted = name_counts_.find(name); counted != name_counts_.end()) {
      ++counted->second;
    } else {
      name_counts_.emplace(name, 1);
    }
  }

  void Finish() override {
    std::string text;
    if (json_) {
      AppendJson(text);
    } else {
      AppendText(text);
    }
    out_.Write(text);
  }

 private:
  // The most frequent names first; equal counts in the byte order of the names, so the output
  // does not depend on the hash table.
  std::vector<std::pair<std::string, std::uint64_t>> TopNames() const {
    std::vector<std::pair<std::string, std::uint64_t>> names(name_counts_.begin(),
                                                             name_counts_.end());
    const auto more_frequent = [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    // partial_sort needs its middle within the range, so a top_names_ larger than the number of
    // names is cut down to it.
    const std::size_t kept = std::min(top_names_, names.size());
    std::partial_sort(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(kept), names.end(),
                      more_frequent);
    names.resize(kept);
    return names;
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
    const auto time_row = [&text](std::string_view label, const std::optional<UnixSeconds>& time) {
      text += label;
      if (time) {
        AppendIsoUtc(text, *time);
      } else {
        text += '-';
      }
      text += '\n';
    };
    time_row("first         ", first_);
    time_row("last          ", last_);
    const auto names = TopNames();
    // Also taken when top_names_ is 0, so the heading never stands alone.
    if (names.empty()) return;
    text += "top names\n";
    std::string count;
    std::string name;
    for (const auto& [bytes, times] : names) {
      count.clear();
      AppendInteger(count, static_cast<std::int64_t>(times));
      // Right-aligns the count in 8 columns: 42 gets 6 spaces. A count of 8 digits or more gets
      // none, as the unsigned subtraction would wrap.
      text.append(count.size() < 8 ? 8 - count.size() : 0, ' ');
      text += count;
      text += "  ";
      name.clear();
      // Converted first, then escaped, so a line feed or tab within a name cannot break the line
      // layout.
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
    // Writes two members, the ISO text and the plain seconds under the key with _seconds added, or
    // null for both. It begins with a comma, so another member must come before it.
    const auto time = [&text](std::string_view key, const std::optional<UnixSeconds>& value) {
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
      AppendIsoUtc(text, *value);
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
    text += ",\"top_names\":[";
    std::string name;
    bool first = true;
    for (const auto& [bytes, times] : TopNames()) {
      text += first ? "{\"name\":" : ",{\"name\":";
      first = false;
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
  // Held by reference, so the output must outlive the writer.
  Output& out_;
  std::uint64_t incoming_ = 0;
  std::uint64_t outgoing_ = 0;
  std::uint64_t without_time_ = 0;
  std::optional<UnixSeconds> first_;
  std::optional<UnixSeconds> last_;
  std::unordered_map<std::string, std::uint64_t, NameHash, std::equal_to<>> name_counts_;
};

}  // namespace

std::unique_ptr<ItemSink> MakeStatsWriter(Format format, bool raw_names, std::size_t top_names,
                                          Output& out) {
  return std::make_unique<StatsWriter>(format == Format::kJsonl, raw_names, top_names, out);
}

}  // namespace kelpalog
