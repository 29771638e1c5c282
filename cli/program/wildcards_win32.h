#pragma once

#include <string>
#include <vector>

namespace kelpalog {

// The Windows shell hands `*.log` over as it is: kelpalog expands it itself. Each argument that
// does not start with '-' and holds '*' or '?' in its last path component is replaced by the
// files it matches there, in the order of their names, written with the argument's own folder
// part. One that matches nothing stays as it is, so that the reader names it in its error, as a
// POSIX shell leaves a pattern that matches nothing. Wildcards in folder names are not expanded.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments);

// Whether `name` matches `pattern` ('*' any run, '?' any one character), without regard to case
// as Windows file names are compared.
bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name);

}  // namespace kelpalog
