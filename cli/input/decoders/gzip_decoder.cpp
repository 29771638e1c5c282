#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "cli/input/decoders/stream_decoder.h"

namespace kelpalog {
namespace {

// zlib counts in uInt: larger spans are taken a piece at a time.
uInt Clamp(std::size_t size) {
  return size < UINT_MAX ? static_cast<uInt>(size) : UINT_MAX;
}

class GzipDecoder final : public StreamDecoder {
 public:
  GzipDecoder() {
    // 16 + the largest window: the gzip wrapper only, with its CRC and length checked.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~GzipDecoder() override { inflateEnd(&stream_); }

  Step Decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
    if (padding_ || (between_members_ && !in.empty() && in.front() == 0)) {
      padding_ = true;
      return PaddingStep(in);
    }
    stream_.next_in = const_cast<Bytef*>(in.data());  // zlib's API is not const-correct
    stream_.avail_in = Clamp(in.size());
    stream_.next_out = out.data();
    stream_.avail_out = Clamp(out.size());
    const int result = inflate(&stream_, Z_NO_FLUSH);
    Step step;
    step.consumed = static_cast<std::size_t>(stream_.next_in - in.data());
    step.produced = static_cast<std::size_t>(stream_.next_out - out.data());
    if (step.consumed != 0) between_members_ = false;
    if (result == Z_STREAM_END) {
      step.state = State::kEnded;
      between_members_ = true;
      inflateReset(&stream_);  // a multi-member file: the next member starts right after
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      step.state = State::kDamaged;
      step.problem = stream_.msg != nullptr ? stream_.msg : "inflate failed";
    }
    return step;
  }

  const char* FormatName() const override { return "gzip"; }

 private:
  z_stream stream_{};
  bool between_members_ = false;  // a member ended, and nothing of another was read yet
  bool padding_ = false;          // zero bytes followed a member's end
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeGzipDecoder() {
  return std::make_unique<GzipDecoder>();
}

}  // namespace kelpalog
