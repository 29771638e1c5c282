#include "cli/input/decoders/stream_decoder.h"

namespace kelpalog {

// Built when zlib, liblzma, libzstd or libbz2 is not at hand (so far the Windows build): a
// compressed input is recognised, and refused with a message naming it.
std::unique_ptr<StreamDecoder> MakeGzipDecoder() {
  return nullptr;
}
std::unique_ptr<StreamDecoder> MakeXzDecoder() {
  return nullptr;
}
std::unique_ptr<StreamDecoder> MakeZstdDecoder() {
  return nullptr;
}
std::unique_ptr<StreamDecoder> MakeBzip2Decoder() {
  return nullptr;
}

}  // namespace kelpalog
