#include "cli/cp866.h"

namespace kelpalog {

void AppendCp866AsUtf8(std::string& out, std::string_view cp866) {
  // Converted through a small buffer: at most three UTF-8 bytes for each CP866 byte.
  char buffer[3 * 128];
  while (!cp866.empty()) {
    const std::string_view chunk = cp866.substr(0, 128);
    cp866.remove_prefix(chunk.size());
    char* at = buffer;
    for (const char byte : chunk) at = PutCp866AsUtf8(at, static_cast<unsigned char>(byte));
    out.append(buffer, at);
  }
}

}  // namespace kelpalog
