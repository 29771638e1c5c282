#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace kelpalog {

// One compression format's decoder, driven by DecompressSource. Each call takes what it can of
// `in` and fills what it can of `out` (never empty).
class StreamDecoder {
 public:
  enum class State {
    kGoing,    // more input or more output room wanted
    kEnded,    // a whole stream (a gzip member, a zstd frame...) ended here; another may follow
    kDamaged,  // the data cannot be decoded further: `problem` says why
  };
  struct Step {
    std::size_t consumed = 0;
    std::size_t produced = 0;
    State state = State::kGoing;
    const char* problem = "";
  };

  virtual ~StreamDecoder() = default;
  // `input_ended`: no input follows `in`. After kEnded the decoder is ready for a next stream.
  virtual Step Decode(std::span<const unsigned char> in, std::span<unsigned char> out,
                      bool input_ended) = 0;
  // "gzip", "xz"...: for messages.
  virtual const char* FormatName() const = 0;
};

// Each throws std::bad_alloc when its library cannot set up.
std::unique_ptr<StreamDecoder> MakeGzipDecoder();
std::unique_ptr<StreamDecoder> MakeXzDecoder();
std::unique_ptr<StreamDecoder> MakeZstdDecoder();
std::unique_ptr<StreamDecoder> MakeBzip2Decoder();

}  // namespace kelpalog
