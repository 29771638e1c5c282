// Replays the fuzz corpus through the real DLL, called as a host calls it: each input's text (its
// bytes up to the first NUL) against an unreadable page, once right after its terminator and once
// right before its first byte, with TestBlock, a GetItem walk from the first byte and one from the
// offset the fuzz target takes from the input, and GetDateTime at every position. The answers are
// compared with the core built into this program; a fault names the input and the call.
//   corpus_replay CORPUS_DIR   CORPUS_DIR holds one folder of inputs per fuzz target
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "guarded_text.h"
#include "plugin/readable_region.h"
#include "plugin_module.h"
#include "records/get_item.h"
#include "records/search_state.h"
#include "scan/test_block.h"
#include "timeconv/get_date_time.h"
#include "timeconv/platform.h"
#include "timeconv/zone_settings.h"

namespace {

using kelpa::testing::GuardedText;

// Where the replay is, for the fault report.
std::string current_input = "(none)";
const char* current_call = "load";

LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) {
  const EXCEPTION_RECORD& record = *fault->ExceptionRecord;
  host::Check(false,
              host::Format("no fault in %s on %s (exception 0x%08lx at %p)", current_call,
                           current_input.c_str(), static_cast<unsigned long>(record.ExceptionCode),
                           record.ExceptionAddress));
  host::Summary();
  ExitProcess(1);
}

std::vector<std::string> ListDirectory(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const bool is_folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (entry.cFileName[0] != '.' && is_folder == folders) names.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  bytes.clear();
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) {
    bytes.append(buffer, got);
  }
  std::fclose(file);
  return true;
}

struct Record {
  kelpa::LogItem item;
  unsigned char tail[16];  // writes past the 124 bytes show here
};

struct Tally {
  unsigned inputs = 0;
  unsigned items = 0;
  unsigned stamps = 0;
  unsigned mismatches = 0;
};

class Replayer {
 public:
  Replayer(const host::Plugin& plugin, const kelpa::ZoneSettings& zone)
      : plugin_(plugin), zone_(zone) {}

  void Replay(const GuardedText& text, std::size_t length, std::size_t second_walk_offset,
              Tally& tally) {
    current_call = "TestBlock";
    const bool dll_block = (plugin_.TestBlock(text.begin()).eax & 0xFF) != 0;
    Expect(dll_block == kelpa::TestBlock(text.begin()), "TestBlock", tally);

    Walk(text.begin(), length, tally);
    Walk(text.at(second_walk_offset), length - second_walk_offset, tally);

    current_call = "GetDateTime";
    for (std::size_t offset = 0; offset <= length; ++offset) {
      const auto dll = static_cast<std::int32_t>(plugin_.GetDateTime(text.at(offset)).eax);
      if (dll != 0) ++tally.stamps;
      // The export bounds its look back by the readable memory before pos, as the mirror does.
      const std::int32_t core =
          kelpa::GetDateTime(kelpa::ReadableRegionStart(text.at(offset)), text.at(offset), zone_,
                             kelpa::SystemDateSource());
      Expect(dll == core, "GetDateTime", tally, offset);
    }
  }

 private:
  // Both records start alike; the module's search state is mirrored call by call, so results and
  // records must match byte for byte.
  void Walk(const unsigned char* start, std::size_t length, Tally& tally) {
    current_call = "GetItem";
    const unsigned char* pos = start;
    for (std::size_t calls = 0; pos != nullptr; ++calls) {
      if (calls > length + 1) {
        Expect(false, "GetItem walk ends", tally);
        return;
      }
      Record dll;
      Record core;
      std::memset(&dll, 0xCC, sizeof dll);
      std::memset(&core, 0xCC, sizeof core);
      const auto* dll_next = reinterpret_cast<const unsigned char*>(
          static_cast<std::uintptr_t>(plugin_.GetItem(pos, &dll.item).eax));
      const unsigned char* core_next = kelpa::GetItem(mirror_, zone_, kelpa::SystemDateSource(),
                                                      kelpa::PageStart(pos), pos, core.item);
      Expect(dll_next == core_next && std::memcmp(&dll, &core, sizeof dll) == 0, "GetItem", tally,
             static_cast<std::size_t>(pos - start));
      if (dll_next != nullptr) ++tally.items;
      pos = dll_next;
    }
  }

  void Expect(bool ok, const char* what, Tally& tally, std::size_t offset = 0) {
    if (ok) return;
    if (++tally.mismatches <= 5) {
      std::printf("mismatch: %s at offset %u of %s\n", what, static_cast<unsigned>(offset),
                  current_input.c_str());
    }
  }

  const host::Plugin& plugin_;
  kelpa::ZoneSettings zone_;
  kelpa::SearchState mirror_;  // null at the load, like the module's
};

// The same offset the walk target takes: two bytes after the text's NUL, else the middle.
std::size_t SecondWalkOffset(const std::string& bytes, std::size_t length) {
  const std::size_t tail = length + 1;
  const std::size_t wanted = bytes.size() >= tail + 2
                                 ? static_cast<unsigned char>(bytes[tail]) |
                                       std::size_t{static_cast<unsigned char>(bytes[tail + 1])} << 8
                                 : length / 2;
  return wanted % (length + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corpus_replay CORPUS_DIR\n");
    return 2;
  }
  SetUnhandledExceptionFilter(ReportFault);
  host::Plugin plugin;
  if (!host::Require(plugin.Load(), "LoadLibraryA(\"ZUN_Kelpa_Rus.dll\"), the four exports")) {
    return host::Summary();
  }
  // The module read its settings at load from this same environment.
  Replayer replayer(plugin, kelpa::LoadZoneSettings());

  const std::string corpus = argv[1];
  const std::vector<std::string> targets = ListDirectory(corpus, true);
  host::Require(!targets.empty(), "corpus folders found in " + corpus);
  for (const std::string& target : targets) {
    Tally tally;
    const std::string folder = corpus + "\\" + target;
    for (const std::string& name : ListDirectory(folder, false)) {
      current_input = target + "/" + name;
      std::string bytes;
      if (!host::Require(ReadFileBytes(folder + "\\" + name, bytes), "read " + current_input)) {
        continue;
      }
      const std::size_t length = std::min(bytes.find('\0'), bytes.size());
      const std::size_t second_walk = SecondWalkOffset(bytes, length);
      const std::string text_bytes = bytes.substr(0, length);
      for (const auto guard :
           {GuardedText::Guard::kAfterTerminator, GuardedText::Guard::kBeforeStart}) {
        const GuardedText text(text_bytes, guard);
        replayer.Replay(text, length, second_walk, tally);
      }
      ++tally.inputs;
    }
    host::Check(
        tally.mismatches == 0,
        host::Format("%s: %u inputs, each text before and after an unreadable page: %u "
                     "items, %u stamp positions, %u differences from the core",
                     target.c_str(), tally.inputs, tally.items, tally.stamps, tally.mismatches));
  }
  host::CheckEqual(plugin.unbalanced_calls(), 0, "calls that left the stack pointer moved");
  plugin.Unload();
  return host::Summary();
}
