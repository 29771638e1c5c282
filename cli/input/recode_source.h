#pragma once

#include <memory>
#include <string>

#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/input/text_kind.h"

namespace kelpalog {

// The bytes of a log whose text an editor saved again in Unicode, got back from `source`'s text:
// each character becomes the byte that stands for it in the code page it was read in, a
// character that has none (or a malformed sequence) becomes '?', and a byte-order mark at the
// start is dropped. The input's time and its pauses are the source's.
std::unique_ptr<ByteSource> RecodeSource(std::unique_ptr<ByteSource> source, Recoding recoding);

// Looks at the start of `source` (RecognizeTextKind) for a copy of a log saved again in another
// encoding. A Unicode copy is read converted back (RecodeSource), with a note to `reporter` that
// names what was found; a Windows-1251 copy and a zip archive throw RefusedInput naming
// `input_name`; anything else is handed on as it is, its mapping still lent.
std::unique_ptr<ByteSource> MaybeRecode(std::unique_ptr<ByteSource> source,
                                        const std::string& input_name, Reporter& reporter);

}  // namespace kelpalog
