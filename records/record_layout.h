#pragma once

// The bytes of a record, as the host writes it: a direction line and a name line, each opened by
// a separator, the direction line with its direction letter two bytes past it; the fields stand
// at fixed distances from the bytes that the walk searches for.

namespace kelpa {

inline constexpr unsigned char kSeparator = 0xFE;  // opens each line of a record
inline constexpr unsigned char kLetterVe = 0x82;   // В: incoming, reported as 'I'
inline constexpr unsigned char kLetterI = 0x88;    // И: outgoing, reported as 'O'

// Text that must follow a record's second separator for the record to be read at all.
inline constexpr unsigned kTextAfterSecondSeparator = 20;
inline constexpr unsigned kFromCToNumber = 8;      // the record's 'C' to its number
inline constexpr unsigned kFromCommaToNumber = 7;  // the name's ',' to the number before the '/'
inline constexpr unsigned kFromSpaceToClock = 7;   // the ' ' after that '/' to the H:MM:SS clock

}  // namespace kelpa
