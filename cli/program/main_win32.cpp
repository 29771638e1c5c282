// kelpalog's start on Windows: the arguments come from the wide command line as UTF-8, with
// their wildcards expanded, since no shell there does it.

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>
#include <vector>

#include "cli/base/win32_text.h"
#include "cli/program/command.h"
#include "cli/program/wildcards_win32.h"

int main() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(kelpalog::Narrow(wide[i]));
  LocalFree(wide);
  arguments = kelpalog::ExpandWildcards(arguments);
  arguments.insert(arguments.begin(), "kelpalog");

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return kelpalog::RunCommand(static_cast<int>(argv.size() - 1), argv.data());
}
