#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpalog {

// Turns a stream of UTF-8 bytes, handed over in pieces of any size, into UTF-16 for a Windows
// console: a sequence cut between two pieces is finished with the next piece. A byte that cannot
// start or continue a well-formed sequence becomes U+FFFD, one for each maximal ill-formed part,
// as MultiByteToWideChar and the Unicode standard's recommended practice have it.
class Utf8ToUtf16 {
 public:
  // Appends the code units of `bytes` to `out`; an unfinished sequence at the end is kept.
  void Convert(std::string_view bytes, std::u16string& out);
  // Ends the stream: an unfinished sequence becomes U+FFFD.
  void Finish(std::u16string& out);

 private:
  void Put(char32_t code_point, std::u16string& out);

  char32_t code_point_ = 0;
  int needed_ = 0;                            // continuation bytes still to come, [0, 3]
  std::uint8_t lower_ = 0x80, upper_ = 0xBF;  // the range of the next continuation byte
};

}  // namespace kelpalog
