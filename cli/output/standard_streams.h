#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "cli/base/output.h"

namespace kelpalog {

// The program's standard output and error, as each platform has them (standard_streams_*.cpp).

// Where the items go: buffered, in UTF-8 whatever standard output is.
std::unique_ptr<Output> OpenStandardOutput();

// Whether a person is likely reading: the table format on standard output, the progress line on
// standard error.
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// How many columns the terminal on standard output has; 0 when it is no terminal or does not
// say.
std::size_t StandardOutputColumns();

// Whether standard input is a terminal: without a FILE, anything else is read.
bool StandardInputIsTerminal();

// Whether standard output is a terminal that shows colour escapes: not TERM=dumb, and on Windows
// a console that accepts VT sequences.
bool StandardOutputShowsColors();

// Writes a UTF-8 message to standard error at once, unbuffered; failures are ignored, since
// there is nowhere else to report them.
void WriteStandardError(std::string_view text);

}  // namespace kelpalog
