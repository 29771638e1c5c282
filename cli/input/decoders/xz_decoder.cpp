#include <lzma.h>

#include <cstdint>
#include <new>

#include "cli/input/decoders/stream_decoder.h"

namespace kelpalog {
namespace {

const char* Problem(lzma_ret result) {
  switch (result) {
    case LZMA_FORMAT_ERROR:
      return "not in the xz format";
    case LZMA_OPTIONS_ERROR:
      return "unsupported options";
    case LZMA_DATA_ERROR:
      return "corrupt data";
    case LZMA_MEM_ERROR:
      return "out of memory";
    default:
      return "decoding failed";
  }
}

class XzDecoder final : public StreamDecoder {
 public:
  XzDecoder() {
    // LZMA_CONCATENATED: liblzma itself reads the streams and padding that follow a stream,
    // and ends only when told that the input has ended.
    if (lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
      throw std::bad_alloc();
    }
  }
  ~XzDecoder() override { lzma_end(&stream_); }

  Step Decode(std::span<const unsigned char> in, std::span<unsigned char> out,
              bool input_ended) override {
    stream_.next_in = in.data();
    stream_.avail_in = in.size();
    stream_.next_out = out.data();
    stream_.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream_, input_ended ? LZMA_FINISH : LZMA_RUN);
    Step step;
    step.consumed = static_cast<std::size_t>(stream_.next_in - in.data());
    step.produced = static_cast<std::size_t>(stream_.next_out - out.data());
    if (result == LZMA_STREAM_END) {
      step.state = State::kEnded;
    } else if (result != LZMA_OK && result != LZMA_BUF_ERROR) {
      // LZMA_BUF_ERROR is no progress; at the input's end the caller calls that truncation.
      step.state = State::kDamaged;
      step.problem = Problem(result);
    }
    return step;
  }

  const char* FormatName() const override { return "xz"; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeXzDecoder() {
  return std::make_unique<XzDecoder>();
}

}  // namespace kelpalog
