#include "records/search_memo.h"

namespace kelpa {
namespace {

std::uintptr_t AddressOf(TextPos pos) noexcept {
  return reinterpret_cast<std::uintptr_t>(pos);
}

// Addresses are moved as integers: the old ones may point into memory already given back.
TextPos Shifted(TextPos pos, std::uintptr_t floor, std::ptrdiff_t delta) noexcept {
  const std::uintptr_t address = AddressOf(pos) < floor ? floor : AddressOf(pos);
  return reinterpret_cast<TextPos>(address + static_cast<std::uintptr_t>(delta));
}

}  // namespace

void SearchMemo::Moved(std::uintptr_t kept, std::ptrdiff_t delta) noexcept {
  for (Search& search : searches) {
    if (search.found == nullptr || AddressOf(search.found) < kept) {
      search = {};
      continue;
    }
    // No wanted byte in [from, found): none in its part that is kept either.
    search.from = Shifted(search.from, kept, delta);
    search.found = Shifted(search.found, kept, delta);
  }
  if (line_break.to == nullptr || AddressOf(line_break.to) < kept) {
    line_break = {};
  } else {
    // The last break in [from, to) lay before the kept bytes: there is none in their part.
    if (line_break.last != nullptr && AddressOf(line_break.last) < kept) line_break.last = nullptr;
    line_break.from = Shifted(line_break.from, kept, delta);
    line_break.to = Shifted(line_break.to, kept, delta);
    if (line_break.last != nullptr) line_break.last = Shifted(line_break.last, kept, delta);
  }
  for (Number& number : numbers) {
    if (number.pos == nullptr || AddressOf(number.pos) < kept) {
      number = {};
      continue;
    }
    number.pos = Shifted(number.pos, kept, delta);
    if (number.digits != nullptr) number.digits = Shifted(number.digits, kept, delta);
    number.stop = Shifted(number.stop, kept, delta);
  }
  reach = 0;
}

}  // namespace kelpa
