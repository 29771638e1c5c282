#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "cli/base/worker_thread.h"
#include "cli/walk/text_window.h"

namespace kelpalog {

// A window whose source copies the input's bytes in: a pipe, a decompressor, a followed file.
// Moves the bytes still needed to the front, or grows as far as its share of the memory bound
// allows, and for walks on threads reads the next bytes ahead on a thread of its own.
class CopiedWindow final : public TextWindow {
 public:
  CopiedWindow(const std::string& name, ByteSource& source, const Options& options,
               bool reads_ahead, std::size_t window_bytes, WindowUser& user);

  bool Fill() override;

 private:
  bool NoBytes(ByteSource::Pause why);
  void Took(std::size_t got, std::size_t first_nul, bool read_ahead);
  void StartReadAhead();
  void ReadAhead();
  bool TakeReadAhead();
  bool MakeRoom(std::size_t room);
  bool MakeRoomAtBound(std::size_t room);
  void Move(std::size_t keep_from, std::vector<unsigned char>& into);
  void TakeBuffer(std::vector<unsigned char>& buffer);

  ByteSource& source_;
  std::vector<unsigned char> buffer_;  // the window: bytes [0, end_), then a NUL
  bool reads_ahead_;
  std::size_t window_limit_;  // the most buffer_ and spare_ may take together
  std::size_t read_size_;     // how much one read asks for

  // The bytes that come after the window, read into spare_ (from ahead_at_) on the reads_
  // thread while the window is walked, or what that read met instead; the next Fill takes them.
  // While `pending`, spare_ and the rest are the reads_ thread's.
  struct BytesAhead {
    bool pending = false;
    std::size_t got = 0;
    std::size_t first_nul = 0;  // among the bytes got; `got` when none is
    ByteSource::Pause pause = ByteSource::Pause::kEnd;
    std::exception_ptr failure;
  };
  std::vector<unsigned char> spare_;
  std::size_t ahead_at_;  // where in spare_ the bytes read ahead go
  BytesAhead ahead_;

  WorkerThread reads_;  // last: it is done with the members above before they go
};

}  // namespace kelpalog
