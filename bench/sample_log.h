#pragma once

#include <cstddef>
#include <string>

namespace kelpa::bench {

// The two shapes of generated log that every benchmark reports on.
enum class LogShape {
  // Dense records of about 150 bytes over two CRLF lines, both directions, random CP866 words,
  // Latin names of 5 to 40 bytes with an '@', stamps that wrap within a few weeks.
  kSynthetic,
  // As the program writes it: sessions of a connection line, one to three messages and a closing
  // line; the direction spelled out ("Входящее" / "Исходящее") after the separator; about half the
  // names Cyrillic ("Фамилия Имя", "Фамилия И.О.", departments), the rest addresses; stamps in
  // time order.
  kRealistic,
};
inline constexpr LogShape kLogShapes[] = {LogShape::kSynthetic, LogShape::kRealistic};
const char* ShapeName(LogShape shape);  // "synthetic", "realistic"

// A log of this kind made up in memory, the same bytes for the same size and shape on every run.
// The result holds whole records (whole sessions) up to about `size` bytes; its terminator is the
// string's own NUL.
std::string MakeSampleLog(std::size_t size, LogShape shape = LogShape::kSynthetic);

// A block that TestBlock must walk to the end: the marker byte in its first line, then lines of
// about 80 bytes of which none starts with a stamp (many start with digits, the costlier case).
std::string MakeStamplessBlock(std::size_t size);

}  // namespace kelpa::bench
