#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cli/base/worker_thread.h"
#include "cli/input/mapped_file.h"
#include "cli/walk/text_window.h"

namespace kelpalog {

// A window over a mapped file: the bytes are walked where the page cache holds them, never
// copied. It grows by handing out the next stretch of the mapping, with a NUL of its own written
// after it over the file's byte there (put back when the window grows on), and lets go of the
// pages behind the walk, so that it holds no more than its share of the memory bound. For walks
// on threads, the next stretch is searched for NUL bytes (and so paged in) on a thread of its own
// while the window is walked.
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

 private:
  std::size_t TakeSearchAhead(std::size_t from, std::size_t to);
  void StartSearchAhead();
  bool Shrank();

  std::unique_ptr<MappedFile> file_;
  unsigned char* data_;
  std::size_t size_;
  bool reads_ahead_;
  std::size_t window_limit_;  // the most [KeepFrom(), end_) may span
  std::size_t stretch_;       // how much one Fill hands out
  unsigned char hidden_;      // the file's byte under the NUL at end_

  // The next stretch [from, to) searched for its first NUL after `from` on the searches_ thread;
  // while `pending`, the thread's.
  struct SearchAhead {
    bool pending = false;
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t first_nul = 0;  // in [from + 1, to], `to` when there is none
  };
  SearchAhead ahead_;

  WorkerThread searches_;  // last: its search is done before the members above go
};

}  // namespace kelpalog
