/*
 * Tests each byte before stepping on, so no read passes the terminator.
 */
#include "parse/find_byte.h"

namespace kelpa {

TextPos FindByteOrEnd(TextPos pos, unsigned char wanted) noexcept {
  while (*pos != wanted && *pos != kTerminator) ++pos;
  return pos;
}

}  // namespace kelpa
