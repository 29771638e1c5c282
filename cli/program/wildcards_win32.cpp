/*
 * Replaces arguments that hold wildcards with the files they match. ExpandWildcards picks the
 * arguments and Expand asks Windows for candidates, then checks each long name again with
 * MatchesWildcard, which compares both sides in upper case.
 */
#include "cli/program/wildcards_win32.h"

#include <windows.h>

#include <algorithm>

#include "cli/base/win32_text.h"

namespace kelpalog {
namespace {

std::wstring Upper(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// FindFirstFileW also matches a name's short 8.3 form, so "*.log" finds "a.logs" by its "A~1.LOG";
// the long name is matched again here to keep only what the pattern says.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  // On a mismatch the latest '*' takes one more character and matching resumes behind it. With
  // *.LOG and A.B.LOG, the first '.' matches but B is not L, so the star grows until it covers
  // A.B.
  std::size_t p = 0, n = 0;
  std::size_t star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

std::vector<std::string> Expand(const std::string& argument) {
  // The colon counts as a separator, so C:*.log keeps C: as its folder part.
  const std::size_t slash = argument.find_last_of("/\\:");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = argument.substr(0, name_start);
  const std::wstring pattern = Widen(argument.substr(name_start));

  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW(Widen(argument).c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    // `continue` in a do-while still runs the condition, so the search moves on to the next entry.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;  // logs are files
    if (!MatchesWildcard(pattern, entry.cFileName)) continue;
    found.push_back(folder + Narrow(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // The search promises no order of its own.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name) {
  return Matches(Upper(pattern), Upper(name));
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments) {
  std::vector<std::string> expanded;
  for (const std::string& argument : arguments) {
    // Wildcards before this point are in folder names and do not count.
    const std::size_t name_start = argument.find_last_of("/\\:") + 1;  // npos + 1 is 0
    const bool pattern =
        !argument.starts_with('-') && argument.find_first_of("*?", name_start) != std::string::npos;
    std::vector<std::string> matches;
    if (pattern) matches = Expand(argument);
    if (matches.empty()) {
      expanded.push_back(argument);
    } else {
      expanded.insert(expanded.end(), matches.begin(), matches.end());
    }
  }
  return expanded;
}

}  // namespace kelpalog
