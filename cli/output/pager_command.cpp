/*
 * Turns the text of a pager setting into a command to run. Text free of shell syntax is split at
 * blanks and run directly; other text goes whole to /bin/sh. PlainFirstWord serves that second
 * case, giving a name to look up before the shell starts.
 */
#include "cli/output/pager_command.h"

namespace kelpalog {
namespace {

// What makes a command line the shell's to read: quoting, expansions, redirections, lists.
constexpr std::string_view kShellSyntax = "|&;<>()$`\\\"'*?[]#~=%{}\n";
constexpr std::string_view kBlanks = " \t";

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (;;) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return words;
    const std::size_t end = text.find_first_of(kBlanks, start);
    // When no blank follows, end is npos and substr clips the huge count to the rest of the text.
    words.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return words;
    text.remove_prefix(end);
  }
}

}  // namespace

PagerCommand ChoosePager(const char* pager_variable, bool less_found) {
  if (pager_variable == nullptr) {
    if (!less_found) return {};
    return {{"less"}, false, "less"};
  }
  const std::string_view text = pager_variable;
  if (text.find_first_of(kShellSyntax) == std::string_view::npos) {
    std::vector<std::string> words = Words(text);
    if (words.empty()) return {};  // set empty (or blank): no pager, as other programs take it
    return {std::move(words), false, std::string(text)};
  }
  return {{"/bin/sh", "-c", std::string(text)}, true, std::string(text)};
}

std::string_view PlainFirstWord(std::string_view command_line) {
  const std::size_t start = command_line.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  const std::size_t end = command_line.find_first_of(kBlanks, start);
  const std::string_view word = command_line.substr(start, end - start);
  // Only the first word is tested: "less -R | cat" gives "less", while "A=1 less" gives nothing
  // because of the '='.
  if (word.find_first_of(kShellSyntax) != std::string_view::npos) return {};
  return word;
}

}  // namespace kelpalog
