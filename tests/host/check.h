#pragma once

#include <cstdint>
#include <string>

namespace host {

// Prints one line for the check, "ok   name" or "FAIL name", and counts it. Returns ok.
bool Check(bool ok, const std::string& name);

// For set-up steps: prints and counts only a failure. Returns ok.
bool Require(bool ok, const std::string& name);

// The same for a value: on a mismatch the line shows both values.
bool CheckEqual(std::int64_t actual, std::int64_t expected, const std::string& name);

// printf into a string, for check names built from a case.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Names the part of the run under way, so that a fault can say where it happened.
void BeginSection(const char* name);

// Prints "N passed, M failed" and gives the exit code: 0 only when nothing failed.
int Summary();

// A fault in the plug-in (an access violation, say) becomes a failed check and ends the run with
// the summary, instead of the system's crash handling.
void ReportFaultsAsFailures();

}  // namespace host
