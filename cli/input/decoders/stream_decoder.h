#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

namespace kelpalog {

// One compression format's decoder, driven by DecompressSource. Each call takes what it can of
// `in` and fills what it can of `out` (never empty).
class StreamDecoder {
 public:
  enum class State {
    kGoing,        // more input or more output room wanted
    kEnded,        // a whole stream (a gzip member, a zstd frame...) ended here; another may follow
    kDamaged,      // the data cannot be decoded further: `problem` says why
    kNeedsMemory,  // decoding the data needs more memory than the decoder was allowed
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

// Zero bytes after a whole stream are padding (tape blocks, some Windows tools write them), which
// gzip and bzip2 take as the file's end; anything after them is not, not even another stream. The
// step over the zeros at the start of `in`, which fails at the first other byte.
inline StreamDecoder::Step PaddingStep(std::span<const unsigned char> in) {
  const auto other =
      std::find_if(in.begin(), in.end(), [](unsigned char byte) { return byte != 0; });
  StreamDecoder::Step step;
  step.consumed = static_cast<std::size_t>(other - in.begin());
  step.state = StreamDecoder::State::kEnded;  // still between streams
  if (other != in.end()) {
    step.state = StreamDecoder::State::kDamaged;
    step.problem = "bytes other than zeros after the zero padding that follows its data";
  }
  return step;
}

// Each throws std::bad_alloc when its library cannot set up. gzip and bzip2 take a few MiB at
// most; xz and zstd take what the data asks for, which `memory_limit` bounds.
std::unique_ptr<StreamDecoder> MakeGzipDecoder();
std::unique_ptr<StreamDecoder> MakeXzDecoder(std::size_t memory_limit);
std::unique_ptr<StreamDecoder> MakeZstdDecoder(std::size_t memory_limit);
std::unique_ptr<StreamDecoder> MakeBzip2Decoder();

}  // namespace kelpalog
