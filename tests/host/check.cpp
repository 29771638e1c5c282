/*
 * Prints a verdict for each check and keeps two running counters, which Summary turns into the
 * totals line and the exit code. Counting happens in Check alone; Require and CheckEqual go
 * through it. BeginSection stores the name that ReportFault prints when an unhandled exception
 * ends the run.
 */
#include "check.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace host {
namespace {

int passed = 0;
int failed = 0;
// BeginSection keeps the pointer, not a copy, so the name must outlive its section, as a string
// literal does.
const char* section = "start";

LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) {
  const EXCEPTION_RECORD& record = *fault->ExceptionRecord;
  Check(false, Format("no fault during '%s' (exception 0x%08lx at %p)", section,
                      static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress));
  Summary();
  ExitProcess(1);
}

}  // namespace

bool Check(bool ok, const std::string& name) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", name.c_str());
  ++(ok ? passed : failed);
  return ok;
}

bool Require(bool ok, const std::string& name) {
  return ok || Check(false, name);
}

bool CheckEqual(std::int64_t actual, std::int64_t expected, const std::string& name) {
  if (actual == expected) return Check(true, name);
  return Check(false, Format("%s: got %lld, want %lld", name.c_str(),
                             static_cast<long long>(actual), static_cast<long long>(expected)));
}

std::string Format(const char* format, ...) {
  // A longer result is cut to 511 characters, since vsnprintf ends it within the buffer.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void BeginSection(const char* name) {
  section = name;
  std::printf("-- %s\n", name);
}

int Summary() {
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

void ReportFaultsAsFailures() {
  SetUnhandledExceptionFilter(ReportFault);
}

}  // namespace host
