#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace kelpalog {

// A regular file's bytes in place, as the page cache holds them, so that reading them copies
// nothing. The mapping is private: a byte the reader writes (the NUL it puts after the bytes it
// hands out) is its own, never the file's. A NUL follows the file's bytes.
//
// A file that shrinks under a mapping would end the program with SIGBUS when a lost page is
// read. Here the lost pages read as NUL bytes instead, which every walk takes as the end of its
// text, and Shrunk tells the reader that the file ended early.
class MappedFile {
 public:
  virtual ~MappedFile() = default;

  // Size() bytes, then a NUL; writable.
  virtual unsigned char* Data() const = 0;
  virtual std::size_t Size() const = 0;

  // The bytes before `to` will not be read again: the memory that holds them may go.
  virtual void Release(std::size_t to) = 0;
  // Release lets go in steps of at least `bytes` (each step is one system call): small steps
  // for a window with little room, as each of many files read at once has.
  virtual void ReleaseInSteps(std::size_t bytes) { (void)bytes; }
  // Maps in the pages of [from, to) now and lets go of those the system mapped with them before
  // the page that holds `keep` and past the page that holds `to`: it maps a large folio of the
  // page cache whole when one of its pages is read, which for a window of little room would be
  // more than its share.
  virtual void MapOnly(std::size_t keep, std::size_t from, std::size_t to) {
    (void)keep;
    (void)from;
    (void)to;
  }
  // The bytes are read again from the start (after a quick pass over them all): all are let go
  // of, come back as they are read, and go again as Release passes them.
  virtual void ReadAgain() {}

  // Set once pages were lost, before any read of them gives zeros: a walk that has read bytes
  // since it was clear can trust them. Null when the bytes cannot be lost.
  virtual const std::atomic<bool>* LostBytes() const = 0;

  // Where the file now ends, when it has lost bytes that were mapped: the size it has now, or
  // the first page read after it shrank, whichever comes first.
  virtual std::optional<std::uint64_t> Shrunk() const = 0;
};

// Maps the first `size` bytes of the open regular file `fd`, which must outlive the mapping.
// Null when this system or file cannot be mapped: the file is then read as before.
std::unique_ptr<MappedFile> MapFile(int fd, std::uint64_t size);

}  // namespace kelpalog
