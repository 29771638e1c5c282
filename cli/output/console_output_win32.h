#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cli/base/utf8_to_utf16.h"
#include "cli/output/buffered_output.h"

namespace kelpalog {

// The output sink for a Win32 handle. A console is given UTF-16 through WriteConsoleW, since it
// would read bytes in its own code page; a pipe or a file gets the UTF-8 bytes unchanged. Flush
// throws ClosedPipe when the reading end of a pipe has gone, OutputError on other failures; the
// destructor does not flush.
class HandleOutput final : public BufferedOutput {
 public:
  explicit HandleOutput(void* handle);

  // Writes `bytes` at once to `handle`, a console or not, and throws as Flush does.
  static void WriteAll(void* handle, std::string_view bytes);

 private:
  void Send(std::string_view bytes) override;

  void* handle_;
  bool console_;
  Utf8ToUtf16 converter_;  // keeps a sequence cut between two flushes
  std::u16string wide_;
};

// Whether `handle` is a console rather than a pipe, a file or a device.
bool IsConsole(void* handle);

}  // namespace kelpalog
