/*
 * Looks up write times once, before sorting, so the comparisons work on fixed values, then returns
 * the paths alone.
 */
#include "cli/run/written_order.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace kelpalog {

std::vector<std::string> InWrittenOrder(const std::vector<std::string>& paths) {
  using Written = std::optional<std::filesystem::file_time_type>;
  std::vector<std::pair<Written, std::string>> files;
  for (const std::string& path : paths) {
    std::error_code error;
    const auto time = path == "-" ? std::filesystem::file_time_type{}
                                  : std::filesystem::last_write_time(path, error);
    files.emplace_back(path == "-" || error ? Written() : Written(time), path);
  }
  // An empty time never sorts before another, so two of them tie and keep their order: times 5,
  // none, 3 come out as 3, 5, none.
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.first.has_value() && (!b.first.has_value() || *a.first < *b.first);
  });
  std::vector<std::string> ordered;
  for (auto& file : files) ordered.push_back(std::move(file.second));
  return ordered;
}

}  // namespace kelpalog
