/*
 * Views an item's name in place, so the item must outlive it; directions besides 'I' give "out".
 */
#include "cli/base/item_fields.h"

#include <cstring>

namespace kelpalog {

std::string_view NameBytes(const kelpa::LogItem& item) {
  return {item.name, strnlen(item.name, sizeof item.name)};
}

std::string_view DirectionWord(const kelpa::LogItem& item) {
  return item.direction == 'I' ? "in" : "out";
}

}  // namespace kelpalog
