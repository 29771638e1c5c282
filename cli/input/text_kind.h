#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "cli/input/code_pages.h"
#include "cli/input/unicode_text.h"

namespace kelpalog {

// How a log's text was saved again by an editor: in a Unicode form, after reading the log's bytes
// in a code page. Read back that way, the text gives the log's bytes.
struct Recoding {
  UnicodeForm form = UnicodeForm::kUtf8;
  bool byte_order_mark = false;  // the text begins with U+FEFF, which is no part of the log
  CodePage read_as = CodePage::kCp866;
};

// What an input's first bytes say it is, beside the log's own CP866 text.
struct TextKind {
  enum class Kind {
    kAsItStands,   // the log's own bytes, or a text that recognition has to tell from the log
    kRecoded,      // a log's text saved again in Unicode: readable converted back (`recoding`)
    kWindows1251,  // a log's text saved again as Windows-1251: its separators are lost
    kZip,          // a zip archive
  };
  Kind kind = Kind::kAsItStands;
  Recoding recoding{};
};

// At most this much of an input's start is looked at: as much as recognition shows TestBlock.
inline constexpr std::size_t kTextKindBytes = 64 * 1024;

// What `start`, the first bytes of an input, says the input is; `ended` when the input holds no
// more. Nullopt while the bytes do not tell yet: at most kTextKindBytes are needed, and fewer
// as soon as they tell (a record framed in the log's own bytes or in a Unicode text, a byte-order
// mark, a zip's signature), so that a log coming through a pipe is not held up.
//
// A Unicode text, with a byte-order mark or without (UTF-16 then begins with a stamp), is a
// recoded log when it frames a record read back in CP866 or Windows-1251, or, where nothing is
// framed, when it begins with a stamp; with a byte-order mark it is taken as recoded in any case,
// for no CP866 log begins with those bytes. Windows-1251 is told from CP866 by where its Cyrillic
// letters lie, in a text that begins with a stamp and frames no record.
std::optional<TextKind> RecognizeTextKind(std::span<const unsigned char> start, bool ended);

}  // namespace kelpalog
