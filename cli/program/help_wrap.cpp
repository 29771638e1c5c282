#include "cli/program/help_wrap.h"

#include <algorithm>

namespace kelpalog {
namespace {

// Characters in UTF-8 text: the bytes that do not continue a character.
std::size_t Characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

// A description narrower than a third of the width is not worth hanging under: the line goes on
// under its indent.
constexpr std::size_t LeastRoom(std::size_t width) {
  return width / 3;
}

std::size_t IndentOf(std::string_view line) {
  return std::min(line.find_first_not_of(' '), line.size());
}

std::size_t BodyOf(std::string_view line, std::size_t width);

// `line` filled to `width`: its lead (up to where its words begin) kept, its words after it, and
// the lines after the first indented by `hanging` characters.
void AppendWrapped(std::string& out, std::string_view line, std::size_t hanging,
                   std::size_t width) {
  const std::size_t body = BodyOf(line, width);
  std::string current(line.substr(0, body));
  std::size_t current_width = Characters(current);
  bool first_word = true;  // of the current line
  for (std::size_t at = body; at < line.size();) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    at = std::min(line.find_first_not_of(' ', end), line.size());
    if (word.empty()) continue;
    const std::size_t word_width = Characters(word);
    if (!first_word && current_width + 1 + word_width > width) {
      out.append(current).append("\n");
      current.assign(hanging, ' ');
      current_width = hanging;
      first_word = true;
    }
    if (!first_word) {
      current += ' ';
      ++current_width;
    }
    current.append(word);
    current_width += word_width;
    first_word = false;
  }
  out.append(current).append("\n");
}

// Where a line's words begin after its lead: the text after its first gap of two spaces (an
// option's or an example's description) when that leaves room, else its indent.
std::size_t BodyOf(std::string_view line, std::size_t width) {
  const std::size_t indent = IndentOf(line);
  const std::size_t gap = line.find("  ", indent);
  if (gap == std::string_view::npos) return indent;
  const std::size_t description = line.find_first_not_of(' ', gap);
  if (description == std::string_view::npos ||
      Characters(line.substr(0, description)) + LeastRoom(width) > width) {
    return indent;
  }
  return description;
}

// Whether `next` goes on the paragraph that begins with `first`: prose goes on in unindented
// lines, an option's description in lines indented deeper than the option, which begin with no
// option of their own; a heading and the usage line stand alone.
bool Continues(std::string_view first, std::string_view next) {
  if (first.empty() || next.empty()) return false;
  const std::size_t first_indent = IndentOf(first);
  const std::size_t indent = IndentOf(next);
  if (indent == next.size()) return false;
  if (first_indent == 0 && (first.back() == ':' || first.substr(0, 6) == "Usage:")) return false;
  if (first_indent == 0 && indent == 0) return true;
  constexpr std::size_t kDeepestOption = 8;  // options stand at 2 or 6, descriptions from 15
  return indent > first_indent && (next[indent] != '-' || indent > kDeepestOption);
}

}  // namespace

// A paragraph (an option with its description's lines, or prose) that has a line too wide is
// filled again as a whole, its lines hanging as its second line does; one that fits stays as
// written.
std::string WrappedHelp(std::string_view text, std::size_t width) {
  std::string out;
  std::string first;      // the paragraph's first line
  std::string paragraph;  // its lines joined by spaces
  std::string written;    // its lines as they are
  std::size_t hanging = 0;
  bool too_wide = false;
  const auto flush = [&] {
    if (too_wide) {
      AppendWrapped(out, paragraph, hanging, width);
    } else {
      out += written;
    }
  };
  bool started = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (started && Continues(first, line)) {
      if (paragraph.size() == first.size()) hanging = Characters(line.substr(0, IndentOf(line)));
      paragraph.append(" ").append(line.substr(IndentOf(line)));
      written.append(line).append("\n");
      too_wide = too_wide || Characters(line) > width;
      continue;
    }
    if (started) flush();
    started = true;
    first.assign(line);
    paragraph.assign(line);
    written.assign(line).append("\n");
    hanging = Characters(line.substr(0, BodyOf(line, width)));
    too_wide = Characters(line) > width;
  }
  if (started) flush();
  return out;
}

}  // namespace kelpalog
