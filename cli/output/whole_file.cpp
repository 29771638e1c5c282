/*
 * Gathers the written bytes in memory and calls MakeFileBeside only in Keep, so a run that ends
 * before Keep writes nothing; with no bytes held, Keep makes no file.
 */
#include "cli/output/file_beside.h"

namespace kelpalog {
namespace {

class WholeFile final : public FileOutput {
 public:
  explicit WholeFile(std::string path) : path_(std::move(path)) {}
  void Write(std::string_view bytes) override { held_.append(bytes); }
  void Keep() override {
    if (!held_.empty()) MakeFileBeside(path_)->WriteAndTakeName(held_);
  }

 private:
  std::string path_;
  std::string held_;
};

}  // namespace

std::unique_ptr<FileOutput> MakeWholeFile(const std::string& path) {
  return std::make_unique<WholeFile>(path);
}

}  // namespace kelpalog
