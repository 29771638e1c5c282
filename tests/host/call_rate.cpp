// How many calls of the plug-in's exports a host gets through per second, under Wine or on
// Windows: loads ZUN_Kelpa_Rus.dll from its own folder and times, over the sample log repeated to
// about 16 MiB,
//   GetDateTime at every line start (the stamp is at the position),
//   GetDateTime 20 bytes into every line (the line start is looked for backwards),
//   the GetItem walk over the whole text.
// Usage: call_rate LOG [ROUNDS]. Each figure is the best of ROUNDS (default 5) rounds.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using GetDateTimeFunction = std::int32_t(__stdcall*)(const unsigned char*);
using GetItemFunction = const unsigned char*(__stdcall*)(const unsigned char*, void*);

// An export with its real type; void (*)() is the type that any function pointer may pass through.
template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

double Now() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The best time of `rounds` runs of `work`.
template <typename Work>
double Best(int rounds, Work work) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const double start = Now();
    work();
    const double seconds = Now() - start;
    if (seconds < best) best = seconds;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: call_rate LOG [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc >= 3 ? std::atoi(argv[2]) : 5;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) return 2;
  std::vector<unsigned char> sample;
  for (int byte; (byte = std::fgetc(file)) != EOF;)
    sample.push_back(static_cast<unsigned char>(byte));
  std::fclose(file);

  std::vector<unsigned char> text;
  while (text.size() < (16u << 20)) text.insert(text.end(), sample.begin(), sample.end());
  text.push_back(0);
  std::vector<const unsigned char*> line_starts{text.data()};
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\n') line_starts.push_back(&text[i + 1]);
  }
  line_starts.pop_back();  // the terminator's

  HMODULE module = LoadLibraryA("ZUN_Kelpa_Rus.dll");
  if (module == nullptr) return 1;
  const auto get_date_time = Export<GetDateTimeFunction>(module, "GetDateTime");
  const auto get_item = Export<GetItemFunction>(module, "GetItem");
  if (get_date_time == nullptr || get_item == nullptr) return 1;

  volatile std::int32_t sink = 0;
  const double at_start = Best(rounds, [&] {
    for (const unsigned char* line : line_starts) sink = sink + get_date_time(line);
  });
  const double mid_line = Best(rounds, [&] {
    for (const unsigned char* line : line_starts) sink = sink + get_date_time(line + 20);
  });
  std::size_t items = 0;
  const double walk = Best(rounds, [&] {
    unsigned char item[124];
    items = 0;
    for (const unsigned char* pos = text.data(); (pos = get_item(pos, item)) != nullptr;) ++items;
  });

  const double calls = static_cast<double>(line_starts.size());
  std::printf("GetDateTime at line starts: %.2f M calls/s\n", calls / at_start / 1e6);
  std::printf("GetDateTime 20 bytes in:    %.2f M calls/s\n", calls / mid_line / 1e6);
  std::printf("GetItem walk:               %.2f M items/s, %.0f MiB/s\n",
              static_cast<double>(items) / walk / 1e6,
              static_cast<double>(text.size()) / walk / (1 << 20));
  FreeLibrary(module);
  return 0;
}
