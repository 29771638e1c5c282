// What a host sees of the plug-in, printed for a reader rather than checked.
#include <cstdio>
#include <vector>

#include "checks.h"
#include "records/log_item.h"

namespace host {
namespace {

// The file's bytes and a terminator, as a host hands a block to TestBlock.
bool ReadFileText(const char* path, std::vector<unsigned char>& text) {
  // Binary mode keeps CR LF pairs and 0x1A bytes as they are; text mode on Windows would alter
  // them.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) {
    text.insert(text.end(), buffer, buffer + got);
  }
  std::fclose(file);
  // The terminator is added for an empty file too, so the vector is never empty after success and
  // data() can be passed on.
  text.push_back(0);
  return true;
}

// CP866 letters as \xNN, so that the line reads the same on any terminal.
void PrintName(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    // Without the unsigned conversion a letter such as 0xE5 would be negative where char is
    // signed, and would print as \xFFFFFFE5.
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x7F) {
      std::putchar(byte);
    } else {
      std::printf("\\x%02X", byte);
    }
  }
}

// Each address that GetItem returns is the starting point of the next call, and null ends the
// walk. Only the first kShown items are printed, but all found are counted: a log with 5 items
// prints 3 and reports 5.
void ShowItems(const Plugin& plugin, const std::vector<unsigned char>& text) {
  constexpr int kShown = 3;
  constexpr int kMostCalls = 1000000;  // a walk that never ends is reported, not waited for
  int count = 0;
  for (const unsigned char* pos = text.data(); pos != nullptr && count < kMostCalls; ++count) {
    // A fresh zeroed item for each call, so a field that the plug-in leaves unwritten cannot show
    // the previous item's value.
    kelpa::LogItem item{};
    pos = reinterpret_cast<const unsigned char*>(
        static_cast<std::uintptr_t>(plugin.GetItem(pos, &item).eax));
    // Leaves before the loop's ++count, so the call that finds nothing is not counted.
    if (pos == nullptr) break;
    if (count >= kShown) continue;
    std::printf(
        "  item %d: direction %c, time %ld, c_number %ld, numbers %ld/%ld, clock %lds, name ",
        count + 1, item.direction, static_cast<long>(item.time), static_cast<long>(item.c_number),
        static_cast<long>(item.left_number), static_cast<long>(item.right_number),
        static_cast<long>(item.clock_seconds));
    PrintName(item.name);
    std::printf("\n");
  }
  std::printf("GetItem walk: %d item(s)\n", count);
}

}  // namespace

// Returns 1 when the plug-in does not load or the sample cannot be read, otherwise 0; a sample
// that TestBlock refuses is still a normal outcome. sample_path may be null, and then only the
// module itself is described.
int Show(const char* sample_path) {
  Plugin plugin;
  if (!plugin.Load()) {
    // GetLastError is evaluated before printf runs, so the output cannot replace the code that the
    // failed load left.
    std::printf("%s: not loaded, or an export is missing (error %lu)\n", kDllName,
                static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  char path[MAX_PATH] = "";
  GetModuleFileNameA(plugin.module(), path, sizeof path);
  std::printf("module file: %s\n", path);

  ExportTable table;
  if (ReadExportTable(plugin.module(), table)) {
    std::printf(
        "export directory: module name \"%s\", ordinal base %lu, %lu functions, %lu names\n",
        table.module_name.c_str(), static_cast<unsigned long>(table.base),
        static_cast<unsigned long>(table.number_of_functions),
        static_cast<unsigned long>(table.number_of_names));
    for (const ExportTable::Named& named : table.named) {
      const FARPROC by_name = GetProcAddress(plugin.module(), named.name.c_str());
      // MAKEINTRESOURCEA carries an ordinal in the low 16 bits of a name pointer, which is how
      // GetProcAddress tells it from a text.
      const FARPROC by_ordinal =
          GetProcAddress(plugin.module(), MAKEINTRESOURCEA(static_cast<WORD>(named.ordinal)));
      std::printf("  ordinal %lu  %-13s  by name %p, by ordinal %p%s\n",
                  static_cast<unsigned long>(named.ordinal), named.name.c_str(),
                  reinterpret_cast<void*>(by_name), reinterpret_cast<void*>(by_ordinal),
                  by_name == by_ordinal ? "" : "  (they differ)");
    }
  }

  // 20 is the record's own size in bytes, five 32-bit fields. On success info[3] and info[4] hold
  // addresses of texts inside the module, so they must be printed before Unload.
  std::uint32_t info[5] = {20};
  const CallResult answer = plugin.GetPluginInfo(info);
  // Only the low byte carries a true result; comparing all of EAX with 1 could turn a success into
  // a failure.
  if ((answer.eax & 0xFF) == 1) {
    std::printf(
        "GetPluginInfo: true, version 0x%04lx, kind %lu, short name \"%s\", "
        "description \"%s\"\n",
        static_cast<unsigned long>(info[1]), static_cast<unsigned long>(info[2]),
        reinterpret_cast<const char*>(info[3]), reinterpret_cast<const char*>(info[4]));
  } else {
    std::printf("GetPluginInfo: false (EAX 0x%08lx)\n", static_cast<unsigned long>(answer.eax));
  }

  const IconResource icon =
      ReadMainIcon(plugin.module(), MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
  std::printf("MAINICON, language 1049: %u image(s), %ux%u, %u colours, %u bits per pixel\n",
              icon.entries, icon.width, icon.height, icon.colour_count, icon.bit_count);

  int status = 0;
  if (sample_path != nullptr) {
    std::vector<unsigned char> text;
    if (ReadFileText(sample_path, text)) {
      const bool recognised = (plugin.TestBlock(text.data()).eax & 0xFF) == 1;
      // The count leaves out the terminator that ReadFileText appended, so it equals the file's
      // size.
      std::printf("TestBlock(%s, %u bytes): %s\n", sample_path,
                  static_cast<unsigned>(text.size() - 1),
                  recognised ? "true, a Kelpa(Rus) log" : "false, not this log kind");
      // GetItem is tried only on text that TestBlock accepts, the order in which a host would use
      // the two.
      if (recognised) ShowItems(plugin, text);
    } else {
      std::printf("%s: cannot be read\n", sample_path);
      status = 1;
    }
  }
  plugin.Unload();
  return status;
}

}  // namespace host
