#include "cli/filter/name_match.h"

#include <array>
#include <optional>

#include "cli/base/cp866.h"
#include "cli/base/name_fold.h"
#include "cli/base/thread_scratch.h"

namespace kelpalog {
namespace {

constexpr const std::array<unsigned char, 256>& kFold = kCp866Fold;

// The CP866 byte of a code point, or nullopt when the code page has none.
std::optional<unsigned char> Cp866Byte(char32_t code) {
  if (code < 0x80) return static_cast<unsigned char>(code);
  for (std::size_t i = 0; i < kCp866UpperHalf.size(); ++i) {
    if (kCp866UpperHalf[i] == code) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// One code point of valid UTF-8 from the front of `text`, or nullopt.
std::optional<char32_t> TakeCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || text.size() < length) return std::nullopt;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  text.remove_prefix(length);
  return code;
}

std::string Quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

}  // namespace

NameMatcher::NameMatcher(const std::vector<std::string>& texts,
                         const std::vector<std::string>& patterns)
    : any_text_(!texts.empty()) {
  for (const std::string& text : texts) {
    std::string folded;
    bool representable = true;
    for (std::string_view rest = text; !rest.empty();) {
      const auto code = TakeCodePoint(rest);
      if (!code) throw std::invalid_argument("--name: not UTF-8 text " + Quoted(text));
      const auto byte = Cp866Byte(*code);
      representable = representable && byte.has_value();
      if (byte) folded += static_cast<char>(kFold[*byte]);
    }
    // A character the code page lacks can be in no name.
    if (representable) folded_texts_.push_back(std::move(folded));
  }
  for (const std::string& pattern : patterns)
    patterns_.push_back(CompileRegex("--name-regex", pattern));
}

NameMatcher::~NameMatcher() = default;

bool NameMatcher::Matches(std::string_view cp866_name) const {
  return (!any_text_ || HoldsOneOfTheTexts(cp866_name)) &&
         (patterns_.empty() || MatchesOneOfThePatterns(cp866_name));
}

// A name of up to kShortName bytes is converted on the stack; a longer one (read whole from its
// record) in a buffer of the thread's, kept at the longest name's size.
constexpr std::size_t kShortName = 256;

bool NameMatcher::HoldsOneOfTheTexts(std::string_view cp866_name) const {
  char short_folded[kShortName];
  struct LongFolded;  // this buffer apart from the one below
  std::string& long_folded = ThreadScratch<std::string, LongFolded>();
  char* folded = short_folded;
  if (cp866_name.size() > kShortName) {
    long_folded.resize(cp866_name.size());
    folded = long_folded.data();
  }
  const std::size_t length = cp866_name.size();
  for (std::size_t i = 0; i < length; ++i) {
    folded[i] = static_cast<char>(kFold[static_cast<unsigned char>(cp866_name[i])]);
  }
  const std::string_view name(folded, length);
  for (const std::string& text : folded_texts_) {
    if (name.find(text) != std::string_view::npos) return true;
  }
  return false;
}

bool NameMatcher::MatchesOneOfThePatterns(std::string_view cp866_name) const {
  char short_utf8[3 * kShortName];
  std::string& long_utf8 = ThreadScratch<std::string>();
  char* utf8 = short_utf8;
  if (cp866_name.size() > kShortName) {
    long_utf8.resize(3 * cp866_name.size());
    utf8 = long_utf8.data();
  }
  char* end = utf8;
  for (const char byte : cp866_name) end = PutCp866AsUtf8(end, static_cast<unsigned char>(byte));
  const std::string_view name(utf8, static_cast<std::size_t>(end - utf8));
  for (const auto& regex : patterns_) {
    if (regex->Matches(name)) return true;
  }
  return false;
}

}  // namespace kelpalog
