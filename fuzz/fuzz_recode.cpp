// kelpalog's look at a text's encoding, and its reading back, on arbitrary bytes: every input is
// handed on unchanged, read back or refused by name, the same whichever way its reads fall (a
// start that tells says what the whole input says), and a read back never gives more bytes than
// it took. The first byte sets how many bytes the underlying source hands out at a time (1 to
// 256) and how many the reader asks for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chunked_source.h"
#include "cli/input/recode_source.h"
#include "cli/input/text_kind.h"
#include "fuzz_input.h"

namespace {

using kelpa::fuzz::ChunkedSource;

class CountingReporter final : public kelpalog::Reporter {
 public:
  void Note(std::string_view) override { ++notes; }
  int notes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = std::size_t{data[0]} + 1;
  ++data;
  --size;
  // What the whole input says it is: a look over reads that fall anywhere must say the same.
  const std::optional<kelpalog::TextKind> kind = kelpalog::RecognizeTextKind({data, size}, true);
  FUZZ_CHECK(kind.has_value());
  // A start that tells already tells the same.
  for (std::size_t length = 0; length < size; length += 1 + size / 64) {
    const std::optional<kelpalog::TextKind> early =
        kelpalog::RecognizeTextKind({data, length}, false);
    if (!early) continue;
    FUZZ_CHECK(early->kind == kind->kind);
    if (early->kind != kelpalog::TextKind::Kind::kRecoded) continue;
    FUZZ_CHECK(early->recoding.form == kind->recoding.form);
    FUZZ_CHECK(early->recoding.byte_order_mark == kind->recoding.byte_order_mark);
    FUZZ_CHECK(early->recoding.read_as == kind->recoding.read_as);
  }
  CountingReporter reporter;
  std::unique_ptr<kelpalog::ByteSource> source;
  try {
    source =
        kelpalog::MaybeRecode(std::make_unique<ChunkedSource>(data, size, chunk), "in", reporter);
  } catch (const kelpalog::RefusedInput& refusal) {
    FUZZ_CHECK(kind->kind == kelpalog::TextKind::Kind::kZip ||
               kind->kind == kelpalog::TextKind::Kind::kWindows1251);
    FUZZ_CHECK(std::string(refusal.what()).rfind("in: ", 0) == 0);
    FUZZ_CHECK(reporter.notes == 0);
    return 0;
  }
  const bool recoded = kind->kind == kelpalog::TextKind::Kind::kRecoded;
  FUZZ_CHECK(kind->kind == kelpalog::TextKind::Kind::kAsItStands || recoded);
  FUZZ_CHECK(reporter.notes == (recoded ? 1 : 0));
  std::vector<unsigned char> out;
  std::vector<unsigned char> buffer(chunk * 3);
  while (const std::size_t got = source->Read(buffer)) {
    FUZZ_CHECK(got <= buffer.size());
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
  if (recoded) {
    FUZZ_CHECK(out.size() <= size);
  } else {
    FUZZ_CHECK(out.size() == size && std::equal(out.begin(), out.end(), data));
  }
  return 0;
}
