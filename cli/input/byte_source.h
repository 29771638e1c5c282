#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "cli/input/mapped_file.h"

namespace kelpalog {

// An input that cannot be read, or read further: missing, unreadable, a directory, a damaged
// archive, a file that shrank under the reader. The message names the input.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input that is not this log and cannot be read as one, though it may hold one: a zip
// archive, a copy whose text was saved again in a code page that lost its record separators.
// The message names the input, what it is and what to do instead.
class RefusedInput : public InputError {
 public:
  using InputError::InputError;
};

// A regular file's bytes wherever they lie, read without moving the reading of its source: for
// -n, which looks for the last items back from the file's end.
class FileAtOffsets {
 public:
  // How far the source reads the file: its size when opened for a file read as it was then, its
  // size now for a followed one.
  virtual std::uint64_t Size() = 0;
  // Up to into.size() bytes from `offset`, fewer only at the file's end (none once a followed
  // file has been told to stop). Throws InputError.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) = 0;

 protected:
  ~FileAtOffsets() = default;
};

// Where the reader gets an input's bytes: a file, a pipe, a decompressor, a followed file. The
// reader walks what it has been given as a window of text and never needs the input whole, so a
// source only hands out the bytes that come next.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to into.size() bytes (at least one) into `into` and returns how many, or 0 at the
  // end of the input. Blocks until at least one byte or the end is there. Throws InputError when
  // the input cannot be read further; the bytes handed out before stay valid.
  virtual std::size_t Read(std::span<unsigned char> into) = 0;

  // How many bytes the input will give in all, when that is known beforehand (a regular
  // file), else 0: for progress reports.
  virtual std::uint64_t SizeHint() const { return 0; }

  // Why the last Read returned no bytes. Only a followed file comes back with none before its
  // end: when nothing came for a while (what was read so far is to be taken as complete), or
  // when the input starts anew (a rotated or truncated log: the bytes that follow begin a new
  // text).
  enum class Pause { kEnd, kIdle, kRestart };
  virtual Pause WhyNoBytes() const { return Pause::kEnd; }

  // Whether Read comes back at once, as from a regular file, and never waits on a writer: then
  // the reader may read on while its threads walk what it has, and hold nothing up.
  virtual bool ReadsWithoutWaiting() const { return false; }

  // When the input was last written, in seconds since 1970-01-01 00:00:00 UTC, where it says
  // (a file's modification time, a compressed file's own); nullopt for a pipe. Asked once, when
  // the input is opened: the year of its stamps is anchored there.
  virtual std::optional<std::int64_t> LastWritten() const { return std::nullopt; }

  // The whole input in place, from its first byte, when the source can lend it so (a regular
  // file mapped into memory): the walk then reads it there and never calls Read. Null when it
  // cannot. Asked once, before the walk reads anything.
  virtual std::unique_ptr<MappedFile> Map() { return nullptr; }

  // A reading of its own of the same bytes from the first, for a pass over them before the walk,
  // which leaves this one's reading where it is: a file read at its offsets, a compressed file
  // decompressed once more. Null where the bytes can be read only once (a pipe, a followed file),
  // or the reading starts further on (StartAt).
  virtual std::unique_ptr<ByteSource> AnotherReading() { return nullptr; }

  // The bytes at any offset, for a regular file read as it stands (a file, a followed file);
  // null for an input that can only be read in order (a pipe, an archive, a device).
  virtual FileAtOffsets* AtOffsets() { return nullptr; }
  // Where AtOffsets() is not null, before the first Read: the reading starts at `offset` of the
  // file, the bytes before it are never handed out, and Map() lends nothing.
  virtual void StartAt(std::uint64_t /*offset*/) {}
  // The offset in the input of the first byte Read hands out: 0, or where StartAt put it. The
  // walk counts the offsets in its notes from there.
  virtual std::uint64_t FirstOffset() const { return 0; }
};

}  // namespace kelpalog
