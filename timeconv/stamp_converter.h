#pragma once

#include <cstdint>

#include "scan/text.h"

namespace kelpa {

// How a record's stamp becomes calendar seconds: the caller's choice of year and zone, handed to
// the record walk. The plug-in's choice is the host's (today's month, the fixed daylight-saving
// rule); the command-line reader brings its own. A converter may keep state of its own (a memo),
// so one must not be used by two walks at once.
class StampConverter {
 public:
  // `stamp` is the first of the 18 text bytes of a stamp line (IsStampLine holds there).
  using Function = std::int32_t (*)(void* context, TextPos stamp) noexcept;

  constexpr StampConverter(Function function, void* context) noexcept
      : function_(function), context_(context) {}

  std::int32_t operator()(TextPos stamp) const noexcept { return function_(context_, stamp); }

 private:
  Function function_;
  void* context_;
};

}  // namespace kelpa
