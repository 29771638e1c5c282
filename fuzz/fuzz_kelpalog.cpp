// kelpalog's whole pipeline on an arbitrary file: recognition, the NUL-run splitting, the walk,
// the filters and every output format. The file's bytes, NULs included, are a heap block of
// exactly their length plus the one NUL the reader expects after them. Besides the sanitizers:
// the status is 0 or 1 (0 when forced), notes are single lines, the output is UTF-8 unless
// names are asked for as raw CP866 bytes, and a walk on two threads in small segments writes
// what the walk on one thread writes.
//
// Each walk takes the file in one read into a window just large enough, and only the walk on two
// threads starts threads: a window of the program's size and threads for every walk would cost
// far more than the walk of a few kilobytes. fuzz_kelpalog_window cuts the reads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/base/output.h"
#include "cli/run/log_reader.h"
#include "cli/settings/options.h"
#include "cli/time/zone_lookup.h"
#include "fuzz_input.h"

namespace {

class CheckingReporter final : public kelpalog::Reporter {
 public:
  void Note(std::string_view message) override {
    FUZZ_CHECK(message.find('\n') == std::string_view::npos);
    notes.emplace_back(message);
  }
  std::vector<std::string> notes;
};

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<unsigned char[]> file(new unsigned char[size + 1]);
  if (size != 0) std::memcpy(file.get(), data, size);
  file[size] = 0;
  const std::span<const unsigned char> bytes(file.get(), size + 1);

  kelpalog::Options options;
  // kelpalog's own reading in a zone with daylight saving, or the plug-in's, by the length.
  static const std::shared_ptr<const kelpalog::TimeZone> zone =
      kelpalog::LookUpZone("Europe/Berlin").zone;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.as_plugin = (size / 96) % 2 != 0;
  options.zone = kelpa::ZoneSettings{-10800, false};
  if (!options.as_plugin) options.time_zone = zone;
  options.jobs = 1;
  options.read_bytes = size + 2;
  CheckingReporter reporter;

  // As a user would run it first: recognition decides.
  {
    kelpalog::StringOutput out;
    options.format = kelpalog::Format::kTsv;
    const int status = kelpalog::RunPipeline(options, bytes, out, reporter);
    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK(IsUtf8(out.text));
  }

  // Forced, in a format and with filters that the input's length picks, so that the fuzzer
  // reaches every combination without spending bytes of the file on it.
  options.force = true;
  options.format = static_cast<kelpalog::Format>(size % 4);
  options.stats = (size / 4) % 2 != 0;
  options.raw_names = (size / 8) % 2 != 0;
  options.direction = static_cast<kelpalog::DirectionFilter>((size / 16) % 3);
  if ((size / 48) % 2 != 0) {
    options.since = 1767225600;  // 2026-01-01T00:00:00Z
    options.until = 1767312000;
  }
  kelpalog::StringOutput out;
  reporter.notes.clear();
  FUZZ_CHECK(kelpalog::RunPipeline(options, bytes, out, reporter) == 0);
  if (!options.raw_names) FUZZ_CHECK(IsUtf8(out.text));

  // Two threads, with a segment size and an overlap that the first bytes pick (they stay part
  // of the log): the same bytes and notes.
  options.jobs = 2;
  options.segment_bytes = 1 + (size > 0 ? data[0] % 96 : 0);
  options.overlap_bytes = size > 1 ? data[1] % 40 * 8 : 0;
  kelpalog::StringOutput split_out;
  CheckingReporter split_reporter;
  FUZZ_CHECK(kelpalog::RunPipeline(options, bytes, split_out, split_reporter) == 0);
  FUZZ_CHECK(split_out.text == out.text);
  FUZZ_CHECK(split_reporter.notes == reporter.notes);
  return 0;
}
