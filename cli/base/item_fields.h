#pragma once

#include <string_view>

#include "records/log_item.h"

namespace kelpalog {

// The name's bytes up to its NUL (at most 99 of them).
std::string_view NameBytes(const kelpa::LogItem& item);

// "in" or "out".
std::string_view DirectionWord(const kelpa::LogItem& item);

}  // namespace kelpalog
