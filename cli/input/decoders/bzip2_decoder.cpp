#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "cli/input/decoders/stream_decoder.h"

namespace kelpalog {
namespace {

// bzlib counts in unsigned int, so a larger span is only partly offered; the consumed and produced
// counts tell the caller where to continue.
unsigned Clamp(std::size_t size) {
  return size < UINT_MAX ? static_cast<unsigned>(size) : UINT_MAX;
}

const char* Problem(int result) {
  switch (result) {
    case BZ_DATA_ERROR_MAGIC:
      return "not in the bzip2 format";
    case BZ_DATA_ERROR:
      return "corrupt data";
    case BZ_MEM_ERROR:
      return "out of memory";
    default:
      return "decoding failed";
  }
}

class Bzip2Decoder final : public StreamDecoder {
 public:
  Bzip2Decoder() { Start(); }
  ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream_); }

  Step Decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
    if (padding_ || (between_streams_ && !in.empty() && in[0] == 0)) {
      padding_ = true;
      return PaddingStep(in);
    }
    // bzlib's API is neither const-correct nor unsigned.
    stream_.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(in.data()));
    stream_.avail_in = Clamp(in.size());
    stream_.next_out = reinterpret_cast<char*>(out.data());
    stream_.avail_out = Clamp(out.size());
    const int result = BZ2_bzDecompress(&stream_);
    Step step;
    step.consumed =
        static_cast<std::size_t>(stream_.next_in - reinterpret_cast<const char*>(in.data()));
    step.produced =
        static_cast<std::size_t>(stream_.next_out - reinterpret_cast<char*>(out.data()));
    if (result == BZ_STREAM_END) {
      step.state = State::kEnded;
      between_streams_ = true;
      // bzlib has no reset: a concatenated stream needs a fresh decoder.
      BZ2_bzDecompressEnd(&stream_);
      Start();
    } else if (result != BZ_OK) {
      step.state = State::kDamaged;
      // What follows a whole stream is no stream: the data itself was whole (bzip2 warns of
      // them as trailing garbage).
      step.problem = between_streams_ && result == BZ_DATA_ERROR_MAGIC
                         ? "bytes that are not bzip2 data after the end of its data"
                         : Problem(result);
    } else if (step.consumed != 0) {
      between_streams_ = false;
    }
    return step;
  }

  const char* FormatName() const override { return "bzip2"; }

 private:
  void Start() {
    // Zeroed allocator fields make bzlib use malloc and free.
    stream_ = {};
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) throw std::bad_alloc();
  }

  bz_stream stream_{};
  bool between_streams_ = false;  // a stream ended, and nothing of another was read yet
  bool padding_ = false;          // zero bytes followed a stream's end
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeBzip2Decoder() {
  return std::make_unique<Bzip2Decoder>();
}

}  // namespace kelpalog
