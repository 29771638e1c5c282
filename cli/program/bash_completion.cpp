/*
 * Builds the completion script as one string from the option table. The first pass writes the case
 * arms that complete an option's value, and the second lists the long names for a word that begins
 * with a dash. The arms come first in the script and return, so the later parts run only when the
 * previous word is not an option that takes a value.
 */
#include "cli/program/bash_completion.h"

#include <string_view>

namespace kelpalog {
namespace {

// "-f | --format", as a case pattern.
std::string CasePattern(const OptionSpec& option) {
  std::string pattern;
  if (option.short_name != '\0') {
    pattern += '-';
    pattern += option.short_name;
    pattern += " | ";
  }
  pattern += "--";
  pattern += option.long_name;
  return pattern;
}

}  // namespace

std::string BashCompletion(std::span<const OptionSpec> options) {
  // For --format=cs bash passes three words, --format, = and cs, so the option is found two words
  // back. For --format= the current word is the = itself, which is emptied so that every value
  // matches.
  std::string script =
      "# bash completion for kelpalog, written from its option table when it was built.\n"
      "_kelpalog() {\n"
      "  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  # --option=value: bash splits at the = (COMP_WORDBREAKS).\n"
      "  if [[ $current == = ]]; then\n"
      "    current=\n"
      "  elif [[ $previous == = && $COMP_CWORD -ge 2 ]]; then\n"
      "    previous=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n"
      "  case $previous in\n";
  std::string own_values;
  for (const OptionSpec& option : options) {
    if (!option.takes_value) continue;
    if (option.value_words.empty()) {
      if (!own_values.empty()) own_values += " | ";
      own_values += CasePattern(option);
      continue;
    }
    script += "    " + CasePattern(option) + ")\n";
    script += "      mapfile -t COMPREPLY < <(compgen -W \"";
    // Goes unescaped between double quotes in the script, so the words must hold no double quote,
    // dollar sign or backquote.
    script += option.value_words;
    script += "\" -- \"$current\")\n      return\n      ;;\n";
  }
  // With no such option the arm would have no pattern, a syntax error in the script.
  if (!own_values.empty()) {
    script += "    " + own_values + ")\n      return  # a value of the user's own\n      ;;\n";
  }
  script +=
      "  esac\n"
      "  if [[ $current == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"";
  bool first = true;
  for (const OptionSpec& option : options) {
    if (!first) script += ' ';
    first = false;
    script += "--";
    script += option.long_name;
  }
  script +=
      "\" -- \"$current\")\n"
      "  else\n"
      "    compopt -o filenames 2>/dev/null  # not when called outside a completion\n"
      "    mapfile -t COMPREPLY < <(compgen -f -- \"$current\")\n"
      "  fi\n"
      "}\n"
      "complete -F _kelpalog kelpalog\n";
  return script;
}

}  // namespace kelpalog
