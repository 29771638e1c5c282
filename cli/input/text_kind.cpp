#include "cli/input/text_kind.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "cli/input/stamp_shape.h"

namespace kelpalog {
namespace {

constexpr unsigned char kSeparator = 0xFE;
// A zip's signature and a byte-order mark are told within these; UTF-16 stamps need six.
constexpr std::size_t kLeadBytes = 6;

bool StartsWith(std::span<const unsigned char> bytes, std::initializer_list<unsigned char> lead) {
  return bytes.size() >= lead.size() && std::equal(lead.begin(), lead.end(), bytes.begin());
}

bool IsDigit(unsigned char byte) {
  return static_cast<unsigned char>(byte - '0') < 10;
}

// Watches bytes go by for a record framed as GetItem finds its first separator: a 0xFE with a
// direction letter (CP866 В or И) two bytes on.
class FrameWatch {
 public:
  void Add(unsigned char byte) {
    framed_ = framed_ || (two_back_ == kSeparator && (byte == 0x82 || byte == 0x88));
    two_back_ = one_back_;
    one_back_ = byte;
  }
  bool Framed() const { return framed_; }

 private:
  unsigned char one_back_ = 0;
  unsigned char two_back_ = 0;
  bool framed_ = false;
};

// The length of the start of `bytes` that ends with the first record's direction letter, or
// nullopt when no record is framed there.
std::optional<std::size_t> FirstFrameEnd(std::span<const unsigned char> bytes) {
  FrameWatch watch;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    watch.Add(bytes[i]);
    if (watch.Framed()) return i + 1;
  }
  return std::nullopt;
}

// "PK" and a local file header's, the end record's (an empty archive) or a split archive's mark.
bool IsZip(std::span<const unsigned char> start) {
  return StartsWith(start, {'P', 'K', 3, 4}) || StartsWith(start, {'P', 'K', 5, 6}) ||
         StartsWith(start, {'P', 'K', 7, 8});
}

std::optional<UnicodeForm> MarkedForm(std::span<const unsigned char> start, std::size_t& mark) {
  if (StartsWith(start, {0xEF, 0xBB, 0xBF})) return mark = 3, UnicodeForm::kUtf8;
  if (StartsWith(start, {0xFF, 0xFE})) return mark = 2, UnicodeForm::kUtf16Le;
  if (StartsWith(start, {0xFE, 0xFF})) return mark = 2, UnicodeForm::kUtf16Be;
  return std::nullopt;
}

// UTF-16 without a mark, told by a stamp's "DD/" as two-byte units: a NUL byte beside each
// character, which no CP866 log has.
std::optional<UnicodeForm> StampInUtf16(std::span<const unsigned char> start) {
  if (start.size() < kLeadBytes) return std::nullopt;
  const auto stamp_at = [&](std::size_t at) {
    return IsDigit(start[at]) && IsDigit(start[at + 2]) && start[at + 4] == '/';
  };
  const auto zeros_at = [&](std::size_t at) {
    return start[at] == 0 && start[at + 2] == 0 && start[at + 4] == 0;
  };
  if (stamp_at(0) && zeros_at(1)) return UnicodeForm::kUtf16Le;
  if (zeros_at(0) && stamp_at(1)) return UnicodeForm::kUtf16Be;
  return std::nullopt;
}

bool BeginsWithStampShape(std::span<const unsigned char> start) {
  return start.size() >= kStampShape.size() &&
         FitsStampShape(
             std::string_view(reinterpret_cast<const char*>(start.data()), kStampShape.size()));
}

struct UnicodeReading {
  bool valid = true;                // no malformed sequence
  bool non_ascii = false;           // a character past U+007F
  std::optional<CodePage> framing;  // the code page whose bytes frame a record, read back
};

// Reads `text` as Unicode up to the first record framed, read back in either code page.
UnicodeReading ReadUnicode(UnicodeForm form, std::span<const unsigned char> text, bool ended) {
  UnicodeReading reading;
  FrameWatch cp866, windows1251;
  while (!text.empty()) {
    const std::optional<DecodedCharacter> character = DecodeCharacter(form, text);
    if (!character) {
      reading.valid = reading.valid && !ended;  // at the input's end, a malformed sequence
      break;
    }
    reading.valid = reading.valid && character->valid;
    reading.non_ascii = reading.non_ascii || character->code >= 0x80;
    cp866.Add(ByteFor(CodePage::kCp866, character->code).value_or('?'));
    windows1251.Add(ByteFor(CodePage::kWindows1251, character->code).value_or('?'));
    if (cp866.Framed()) {
      reading.framing = CodePage::kCp866;
      break;
    }
    if (windows1251.Framed()) {
      reading.framing = CodePage::kWindows1251;
      break;
    }
    text = text.subspan(character->length);
  }
  return reading;
}

// Cyrillic letters lie at 0x80 to 0xAF and 0xE0 to 0xF1 in CP866, at 0xC0 to 0xFF (and Ё, ё at
// 0xA8, 0xB8) in Windows-1251. Counted are the bytes that are letters in one and signs or box
// drawing in the other: а to п and А to Я of CP866 against А to Я and т to я of Windows-1251.
// The separator byte (ю) and 0xFF (я, a no-break space in CP866) are left out: a log has them.
bool LettersLieAsInWindows1251(std::span<const unsigned char> text) {
  std::size_t cp866_letters = 0;
  std::size_t windows1251_letters = 0;
  for (const unsigned char byte : text) {
    if (byte >= 0x80 && byte <= 0xAF && byte != 0xA8) {
      ++cp866_letters;
    } else if (byte == 0xB8 || (byte >= 0xC0 && byte <= 0xDF) || (byte >= 0xF2 && byte <= 0xFD)) {
      ++windows1251_letters;
    }
  }
  return windows1251_letters >= 3 && windows1251_letters >= 4 * cp866_letters;
}

TextKind Kind(TextKind::Kind kind) {
  return TextKind{kind, {}};
}

TextKind Recoded(UnicodeForm form, bool byte_order_mark, CodePage read_as) {
  return TextKind{TextKind::Kind::kRecoded, Recoding{form, byte_order_mark, read_as}};
}

}  // namespace

std::optional<TextKind> RecognizeTextKind(std::span<const unsigned char> start, bool ended) {
  if (start.size() > kTextKindBytes) {
    start = start.first(kTextKindBytes);
    ended = false;  // the bytes cut off go on from here
  }
  const bool whole = ended || start.size() == kTextKindBytes;
  if (start.size() < kLeadBytes && !whole) return std::nullopt;
  if (IsZip(start)) return Kind(TextKind::Kind::kZip);

  std::size_t mark = 0;
  std::optional<UnicodeForm> form = MarkedForm(start, mark);
  if (!form) form = StampInUtf16(start);
  if (form) {
    const UnicodeReading reading = ReadUnicode(*form, start.subspan(mark), ended);
    if (!reading.framing && !whole) return std::nullopt;
    return Recoded(*form, mark != 0, reading.framing.value_or(CodePage::kCp866));
  }

  // The log's own bytes frame a record, or UTF-8 read back does (it has no byte 0xFE): the first
  // record framed tells, so that the answer never waits on more than the bytes up to it, and a
  // start that holds both kinds (a copy that the program wrote on in CP866) gets the same one
  // however its reads fall.
  const std::optional<std::size_t> own_frame = FirstFrameEnd(start);
  const UnicodeReading utf8 = ReadUnicode(
      UnicodeForm::kUtf8, start.first(own_frame.value_or(start.size())), ended && !own_frame);
  if (utf8.valid && utf8.framing) return Recoded(UnicodeForm::kUtf8, false, *utf8.framing);
  if (own_frame) return Kind(TextKind::Kind::kAsItStands);
  const bool stamped = BeginsWithStampShape(start);
  if (utf8.valid && utf8.non_ascii) {
    if (!whole) return std::nullopt;
    // Session lines only, in UTF-8: read back, they are what they were.
    if (stamped) return Recoded(UnicodeForm::kUtf8, false, CodePage::kCp866);
    return Kind(TextKind::Kind::kAsItStands);
  }
  if (!whole) return std::nullopt;
  if (stamped && LettersLieAsInWindows1251(start)) return Kind(TextKind::Kind::kWindows1251);
  return Kind(TextKind::Kind::kAsItStands);
}

}  // namespace kelpalog
