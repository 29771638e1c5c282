#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace kelpalog {

// The run needs to hold more than --max-memory allows (the items -n holds back, the names
// --stats tallies): it stops with a message, and the exit status is 2.
class MemoryBoundStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "256 MiB", "1 GiB", or bytes when neither fits exactly.
std::string SizeText(std::size_t bytes);

}  // namespace kelpalog
