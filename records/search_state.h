#pragma once

#include "scan/scan.h"
#include "timeconv/stamp_hour_memo.h"

namespace kelpa {

// What a walk keeps between calls: the remembered search start, and the last stamp hour that
// GetItem converted. The plug-in keeps one for the whole module; tests and the command-line
// reader keep their own.
struct SearchState : SearchStart {
  StampHourMemo stamp_hour;
};

}  // namespace kelpa
