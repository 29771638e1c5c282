#pragma once

namespace kelpalog {

// For a run that writes colours to a terminal: a stop signal that ends the program (SIGINT,
// SIGTERM, SIGHUP; on Windows Ctrl-C, Ctrl-Break, the console closing) first writes the escape
// that turns colours off, so that a stop in the middle of a coloured item (or of its escape) does
// not leave the terminal coloured. The program then ends as the signal would have ended it.
void ResetColorsOnStop();

// The escape written then; also written after a followed run that a stop ended.
inline constexpr char kColorReset[] = "\x1b[0m";

}  // namespace kelpalog
