#pragma once

#include <span>
#include <string>

#include "cli/program/option_parser.h"

namespace kelpalog {

// A bash completion script for kelpalog that offers the table's long options, the values of
// those that take a fixed set, and file names for the rest.
std::string BashCompletion(std::span<const OptionSpec> options);

}  // namespace kelpalog
