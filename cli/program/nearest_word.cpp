/*
 * Finds the one word a mistyped one most likely meant, by scoring each candidate with an edit
 * distance and giving up on a tie, so that a message never suggests at random.
 */
#include "cli/program/nearest_word.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kelpalog {
namespace {

// Words longer than this are never near: no option or value is.
constexpr std::size_t kLongestWord = 40;

// The optimal string alignment distance: edits of one letter, and swaps of two side by side.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j of b; neither may
  // exceed kLongestWord.
  std::array<std::array<std::size_t, kLongestWord + 1>, kLongestWord + 1> d{};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string_view NearestWord(std::string_view given, std::span<const std::string_view> words) {
  if (given.empty() || given.size() > kLongestWord) return {};
  const std::size_t near_enough = given.size() <= 4 ? 1 : 2;
  std::string_view nearest;
  // One past the limit, so a word too far off can at most tie with the empty result.
  std::size_t nearest_distance = near_enough + 1;
  bool tied = false;
  for (const std::string_view word : words) {
    if (word.size() > kLongestWord) continue;
    // A prefix costs 1 however much is missing: js finds jsonl, three insertions away.
    const std::size_t distance =
        word.substr(0, given.size()) == given ? 1 : EditDistance(given, word);
    if (distance < nearest_distance) {
      nearest = word;
      nearest_distance = distance;
      tied = false;
    } else if (distance == nearest_distance) {
      tied = true;
    }
  }
  // xsv is one change from both tsv and csv, so it yields nothing.
  return tied ? std::string_view() : nearest;
}

}  // namespace kelpalog
