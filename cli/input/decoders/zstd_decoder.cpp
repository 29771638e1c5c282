/*
 * Decodes zstd data one step at a time for a caller that passes input and output space and loops
 * on the step it gets back. The library's stream object, owned here, carries the decoding state
 * between calls.
 */
#include <zstd.h>

#include <new>

#include "cli/input/decoders/stream_decoder.h"

namespace kelpalog {
namespace {

class ZstdDecoder final : public StreamDecoder {
 public:
  ZstdDecoder() : stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

  Step Decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
    ZSTD_inBuffer from{in.data(), in.size(), 0};
    ZSTD_outBuffer to{out.data(), out.size(), 0};
    const std::size_t result = ZSTD_decompressStream(stream_, &to, &from);
    Step step;
    // Both positions began at 0, so they count this call alone; set before the error check, they
    // still report bytes decoded ahead of damage.
    step.consumed = from.pos;
    step.produced = to.pos;
    if (ZSTD_isError(result)) {
      step.state = State::kDamaged;
      step.problem = ZSTD_getErrorName(result);
    } else if (result == 0) {
      // A frame is decoded and flushed; the stream object starts on the next frame by itself.
      step.state = State::kEnded;
    }
    return step;
  }

  const char* FormatName() const override { return "zstd"; }

 private:
  ZSTD_DStream* stream_;
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeZstdDecoder() {
  return std::make_unique<ZstdDecoder>();
}

}  // namespace kelpalog
