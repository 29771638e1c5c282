/*
 * Words a byte count in the largest of GiB, MiB and bytes that divides it exactly.
 */
#include "cli/base/memory_bound.h"

namespace kelpalog {

std::string SizeText(std::size_t bytes) {
  // Zero divides too and gives "0 GiB"; 1.5 GiB falls through to "1536 MiB".
  if (bytes % (std::size_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace kelpalog
