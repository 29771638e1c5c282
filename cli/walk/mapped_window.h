#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/input/mapped_file.h"
#include "cli/walk/text_window.h"

namespace kelpalog {

// A window over a mapped file: the bytes are walked where the page cache holds them, never
// copied. It grows by handing out the next stretch of the mapping, with a NUL of its own written
// after it over the file's byte there (put back when the window grows on), and lets go of the
// pages behind the walk, so that it holds no more than its share of the memory bound. Its
// stretches are not searched for NUL bytes beforehand: the walks take a NUL as their text's end
// anyway, and a search would read every byte once more, from memory, before the walks do.
//
// A file that shrinks under the walk reads as NUL bytes from where it lost them: the walk takes
// them as the end of its text, and the window then fails with the same message as a file that
// shrank while it was read.
class MappedWindow final : public TextWindow {
 public:
  MappedWindow(const std::string& name, std::unique_ptr<MappedFile> file, const Options& options,
               bool reads_ahead, std::size_t window_bytes, WindowUser& user);

  bool Fill() override;
  std::size_t FindNul(std::size_t from) override;
  const unsigned char* WholeInput(std::size_t& size) override {
    size = size_;
    return data_;
  }
  void PassedTo(std::size_t to) override { file_->Release(to); }
  // The pages let go of read the file again: the NUL of ours before the first byte is put back.
  void EndPass() override {
    file_->ReadAgain();
    data_[0] = 0;
  }

 private:
  bool Shrank();

  std::unique_ptr<MappedFile> file_;
  unsigned char* data_;
  std::size_t size_;
  std::size_t window_limit_;  // the most [KeepFrom(), end_) may span
  std::size_t stretch_;       // how much one Fill hands out
  unsigned char hidden_;      // the file's byte under the NUL at end_
  // The window's end when FindNul last asked whether the file shrank.
  std::size_t shrink_asked_at_ = SIZE_MAX;
};

}  // namespace kelpalog
