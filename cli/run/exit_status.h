#pragma once

namespace kelpalog {

// The program's exit statuses besides 0: the worst of a run's inputs wins.
constexpr int kStatusRefused = 1;  // an input did not look like this log
constexpr int kStatusFailed = 2;   // a bad option, or an input that could not be read
}  // namespace kelpalog
