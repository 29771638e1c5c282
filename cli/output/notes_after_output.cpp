#include "cli/output/notes_after_output.h"

namespace kelpalog {

void NotesAfterOutput::Note(std::string_view message) {
  out_.Flush();  // may throw as any write does: a closed pipe ends the run, as it would later
  notes_.Note(message);
}

}  // namespace kelpalog
