#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpalog {

// What a POSIX TZ string says, once it has been read whole ("MSK-3", "IST-5:30",
// "EST5EDT,M3.2.0,M11.1.0", "<+0330>-3:30").
struct PosixTz {
  std::string standard_name;
  std::int32_t standard_west = 0;   // POSIX counts offsets west of Greenwich
  bool standard_sign_plus = false;  // written with an explicit '+'
  bool daylight = false;            // a daylight-saving name and its rules follow
};

// Reads `text` as a POSIX TZ string, every byte of it, with every number in its range: names of
// three or more letters (or <...> quoted), offsets [+|-]hh[:mm[:ss]] with hours 0 to 24, and for a
// daylight-saving name its two rules (Jn, n or Mm.w.d, each with an optional /hh[:mm[:ss]] of 0
// to 99 hours). A daylight-saving name without its rules is refused: which rules a system then
// takes is its own choice. Returns false and says why in `problem` when the text is not such a
// string.
bool ReadPosixTz(std::string_view text, PosixTz& tz, std::string& problem);

}  // namespace kelpalog
