#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/text.h"

namespace kelpa {

// What a walk over text that never changes under it remembers of its own reads, so that no byte
// is searched more than a bounded number of times, whatever the text. Crafted text makes the
// plain walk quadratic: records with no later 'C' send every record's search to the end; a far
// 'C' with no line feed before it sends every record's backward look for the stamp line over the
// same bytes; a long digit run is read again by every record that ends up there.
//
// Only a reader that owns its text may keep one. The text may grow at its end, the terminator
// being overwritten by more text: a search remembered as ending on the terminator goes on from
// there. The plug-in keeps none: its host may change the text between calls.
struct SearchMemo {
  // One per search of a record (each kind of search starts further on in every call of a walk,
  // so that each kind passes over a byte once), and one for any other.
  static constexpr std::size_t kSearches = 8;
  // The wanted byte is not in [from, found); found holds it, or held the terminator when the
  // search was made.
  struct Search {
    TextPos from = nullptr;
    TextPos found = nullptr;
  };
  // The last line feed or NUL in [from, to) is `last`, or there is none when `last` is null.
  struct LineBreak {
    TextPos from = nullptr;
    TextPos to = nullptr;
    TextPos last = nullptr;
  };
  // A number that took long to read: where its digits start (null while only blanks were
  // read), where its reading stopped and whether that was on the terminator, whether a minus
  // came before the digits, and its value.
  struct Number {
    TextPos pos = nullptr;
    TextPos digits = nullptr;
    TextPos stop = nullptr;
    bool at_terminator = false;
    bool negative = false;
    std::int32_t value = 0;
  };
  static constexpr std::size_t kNumbers = 8;

  Search searches[kSearches];
  LineBreak line_break;
  Number numbers[kNumbers];
  unsigned next_number = 0;  // the entry a new long number replaces

  // The address of the furthest byte the last call may have read, or a little further: when it
  // is below the terminator's, more text after it cannot change that call's result.
  std::uintptr_t reach = 0;

  // Whether the last call's record was opened by the name-line rule (RecordRule), where the
  // plug-in's rule passes its first separator over.
  bool name_line_opened = false;
  // Under the plug-in's rule, how many records whose name line has that shape the last call
  // passed over.
  std::uint32_t name_lines_passed_over = 0;

  // Forgets everything: for a new text.
  void Forget() noexcept { *this = SearchMemo{}; }

  // The text moved by `delta` bytes (new address minus old), and only the bytes from `kept`
  // (an old address) on are still there. What lies before them is forgotten.
  void Moved(std::uintptr_t kept, std::ptrdiff_t delta) noexcept;
};

}  // namespace kelpa
