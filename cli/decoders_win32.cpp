#include "cli/stream_decoder.h"

namespace kelpalog {

// The Windows build has no cross-built zlib, liblzma, libzstd or libbz2 at hand: a compressed
// input is recognised, and refused with a message naming it.
std::unique_ptr<StreamDecoder> MakeGzipDecoder() {
  return nullptr;
}
std::unique_ptr<StreamDecoder> MakeXzDecoder(std::size_t) {
  return nullptr;
}
std::unique_ptr<StreamDecoder> MakeZstdDecoder(std::size_t) {
  return nullptr;
}
std::unique_ptr<StreamDecoder> MakeBzip2Decoder() {
  return nullptr;
}

}  // namespace kelpalog
