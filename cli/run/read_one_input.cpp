/*
 * Opens and reads one input, turning a refusal, returned or thrown, and a thrown input error into
 * an exit status; other exceptions pass to the caller.
 */
#include "cli/run/read_one_input.h"

#include "cli/input/input_source.h"
#include "cli/run/exit_status.h"

namespace kelpalog {

int ReadOneInput(LogReader& reader, const std::string& path,
                 const std::function<std::unique_ptr<ByteSource>()>& open, Output& out,
                 Reporter& reporter) {
  int status = 0;
  try {
    const auto source = open();
    // A refusal returned here adds no note, unlike one thrown.
    if (reader.Read(InputName(path), *source) == InputResult::kRefused) status = kStatusRefused;
  } catch (const RefusedInput& error) {
    out.Flush();
    reporter.Note(error.what());
    status = kStatusRefused;
  } catch (const InputError& error) {
    out.Flush();  // what came before stays before the message
    reporter.Note(error.what());
    status = kStatusFailed;
  }
  out.Flush();
  return status;
}

}  // namespace kelpalog
