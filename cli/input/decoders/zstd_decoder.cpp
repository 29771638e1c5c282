#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "cli/input/decoders/stream_decoder.h"

namespace kelpalog {
namespace {

class ZstdDecoder final : public StreamDecoder {
 public:
  explicit ZstdDecoder(std::size_t memory_limit) : stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr) throw std::bad_alloc();
    // A frame's window is most of what decoding it takes: the largest power of two within the
    // limit, and never more than libzstd's own default bound (ZSTD_WINDOWLOG_LIMIT_DEFAULT,
    // 128 MiB), which frames made without --long or --memory stay within.
    constexpr int kLibraryDefault = 27;
    int window_log = 10;
    while (window_log < kLibraryDefault && (std::size_t{2} << window_log) <= memory_limit) {
      ++window_log;
    }
    ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, window_log);
  }
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

  Step Decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
    ZSTD_inBuffer from{in.data(), in.size(), 0};
    ZSTD_outBuffer to{out.data(), out.size(), 0};
    const std::size_t result = ZSTD_decompressStream(stream_, &to, &from);
    Step step;
    step.consumed = from.pos;
    step.produced = to.pos;
    if (ZSTD_isError(result)) {
      const bool too_large = ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge;
      step.state = too_large ? State::kNeedsMemory : State::kDamaged;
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

std::unique_ptr<StreamDecoder> MakeZstdDecoder(std::size_t memory_limit) {
  return std::make_unique<ZstdDecoder>(memory_limit);
}

}  // namespace kelpalog
