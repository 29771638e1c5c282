// What a host sees of the module itself: its export table, the calling convention of its
// exports, the information record and the icon.
#include <cstring>

#include "check.h"
#include "checks.h"

namespace host {

void CheckExports(const Plugin& plugin) {
  BeginSection("exports");
  // Entry i of kExportNames serves twice: as an ordinal here and as a position in the name table
  // further down. That works because the four names are in ascending order both by ordinal and by
  // bytes.
  for (const ExportName& entry : kExportNames) {
    const FARPROC by_name = GetProcAddress(plugin.module(), entry.name);
    const FARPROC by_ordinal = GetProcAddress(plugin.module(), MAKEINTRESOURCEA(entry.ordinal));
    Check(by_name != nullptr && by_name == by_ordinal,
          Format("%s found by name and as ordinal %u, same address", entry.name, entry.ordinal));
  }
  // With base 1 and four functions the last ordinal is 4, so 5 is the first one past the range.
  Check(GetProcAddress(plugin.module(), MAKEINTRESOURCEA(5)) == nullptr, "no ordinal 5");
  // A stdcall export can carry its argument byte count as a suffix. GetItem takes two 4-byte
  // arguments, hence @8.
  Check(GetProcAddress(plugin.module(), "GetItem@8") == nullptr, "no decorated name GetItem@8");

  ExportTable table;
  if (!Check(ReadExportTable(plugin.module(), table), "the image has an export directory")) return;
  Check(table.module_name == kDllName, "export directory names the module " + table.module_name);
  CheckEqual(table.base, 1, "ordinal base");
  CheckEqual(table.number_of_functions, 4, "NumberOfFunctions");
  CheckEqual(table.number_of_names, 4, "NumberOfNames");
  // The bound of 4 keeps kExportNames[i] in range when the image has more names; the count itself
  // has already been checked above.
  for (std::size_t i = 0; i < table.named.size() && i < 4; ++i) {
    const ExportTable::Named& named = table.named[i];
    const ExportName& expected = kExportNames[i];
    Check(named.name == expected.name && named.ordinal == expected.ordinal,
          Format("name table entry %u is %s with ordinal %lu", static_cast<unsigned>(i),
                 named.name.c_str(), static_cast<unsigned long>(named.ordinal)));
    // A forwarded export would fail here: its table entry points at a forwarder text inside the
    // image, while GetProcAddress returns the target's address.
    Check(named.address ==
              reinterpret_cast<std::uintptr_t>(GetProcAddress(plugin.module(), expected.name)),
          Format("%s: the export table's address is GetProcAddress's", expected.name));
    if (i > 0) {
      // The loader finds names by binary search, so an entry out of byte order could be missed by
      // GetProcAddress although it is in the table.
      Check(std::strcmp(table.named[i - 1].name.c_str(), named.name.c_str()) < 0,
            Format("%s sorts after %s by bytes", named.name.c_str(),
                   table.named[i - 1].name.c_str()));
    }
  }
}

void CheckCallingConvention(const Plugin& plugin, ItemCaller& items) {
  BeginSection("calling convention");
  // The literal is split after \xFE because a hex escape takes every hex digit that follows:
  // "\xFE1" would be read as one oversized escape. The marker line fills offsets 0 and 1, so text
  // + 5 lies inside the stamp that starts at offset 2.
  const auto* text = reinterpret_cast<const unsigned char*>(
      "\xE5\n05/03 10:20:30 \xFE"
      "1\x82 Cmsg-id 42\n05/03 10:20:31 \xFE"
      "2NAME, size 77/88 took: "
      "1:02:03\n");
  const auto* no_marker = reinterpret_cast<const unsigned char*>("05/03 10:20:30 abc\nx");

  Check(plugin.GetDateTime(text + 5).stack_balanced, "GetDateTime removes its 4 bytes");
  Check(items.Call(text).stack_balanced, "GetItem removes its 8 bytes");

  std::uint32_t info[5] = {20};
  const CallResult filled = plugin.GetPluginInfo(info);
  Check(filled.stack_balanced, "GetPluginInfo removes its 4 bytes");
  // A true result is defined only in the low byte, so the upper 24 bits are masked off: 0x12345601
  // would pass. A false result must clear the whole register, for hosts that test all of EAX.
  CheckEqual(filled.eax & 0xFF, 1, "GetPluginInfo true: low byte 1");
  info[0] = 19;
  CheckEqual(plugin.GetPluginInfo(info).eax, 0, "GetPluginInfo false: whole EAX 0");

  const CallResult recognised = plugin.TestBlock(text);
  Check(recognised.stack_balanced, "TestBlock removes its 4 bytes");
  CheckEqual(recognised.eax & 0xFF, 1, "TestBlock true: low byte 1");
  CheckEqual(plugin.TestBlock(no_marker).eax, 0, "TestBlock false: whole EAX 0");
}

// Offers one record under several claimed sizes and compares it with a snapshot taken before each
// call. Sizes below 20 must leave every byte alone; from 20 on, the four fields after the size are
// filled and nothing else changes.
void CheckPluginInfo(const Plugin& plugin) {
  BeginSection("GetPluginInfo");
  // A host record longer than 20 bytes, marked so that any write shows.
  struct Record {
    std::uint32_t size;
    std::uint32_t version;
    std::uint32_t kind;
    std::uint32_t short_name;
    std::uint32_t description;
    unsigned char beyond[44];
  };
  // Five 4-byte fields and 44 bytes make 64 without padding, so `beyond` starts at offset 20 and
  // memcmp compares no undefined bytes.
  static_assert(sizeof(Record) == 64);
  constexpr unsigned char kMarker = 0xA5;

  struct Case {
    std::uint32_t size;
    bool fills;
  };
  // 19 and 20 are the two sides of the limit. 0xFFFFFFFF must be accepted, which requires an
  // unsigned comparison: as a signed number it is -1 and would count as too small.
  const Case cases[] = {{0, false}, {19, false}, {20, true}, {24, true}, {0xFFFFFFFF, true}};
  const char* short_names[2] = {};
  const char* descriptions[2] = {};
  int filled_count = 0;
  for (const Case& c : cases) {
    Record record;
    std::memset(&record, kMarker, sizeof record);
    record.size = c.size;
    // Copied after the size is set, so the size is the same in both records and a difference can
    // come only from the call.
    Record before = record;
    const CallResult result = plugin.GetPluginInfo(&record);
    const std::string label = Format("size %lu", static_cast<unsigned long>(c.size));
    if (!c.fills) {
      CheckEqual(result.eax, 0, label + ": false, whole EAX 0");
      Check(std::memcmp(&record, &before, sizeof record) == 0, label + ": record unchanged");
      continue;
    }
    CheckEqual(result.eax & 0xFF, 1, label + ": true");
    CheckEqual(record.size, c.size, label + ": size not written");
    CheckEqual(record.version, 0x0102, label + ": version");
    CheckEqual(record.kind, 1, label + ": kind");
    Check(std::memcmp(record.beyond, before.beyond, sizeof record.beyond) == 0,
          label + ": nothing from offset 20 on changes");
    // Sizes 20 and 24 supply the two pairs of addresses compared after the loop.
    if (filled_count < 2) {
      short_names[filled_count] = reinterpret_cast<const char*>(record.short_name);
      descriptions[filled_count] = reinterpret_cast<const char*>(record.description);
      ++filled_count;
    }
  }
  // Returning here keeps the text comparisons below from reading through null pointers.
  if (!Check(filled_count == 2 && short_names[0] != nullptr && descriptions[0] != nullptr,
             "two records filled")) {
    return;
  }
  Check(short_names[0] == short_names[1] && descriptions[0] == descriptions[1],
        "the same two addresses on every call");
  Check(IsInsideImage(plugin.module(), short_names[0]) &&
            IsInsideImage(plugin.module(), descriptions[0]),
        "both texts lie inside the module's image");
  Check(std::strcmp(short_names[0], "Kelpa(Rus)") == 0,
        Format("short name \"%s\"", short_names[0]));
  Check(std::strcmp(descriptions[0], "Plugin for Kelpa(Russian) log") == 0,
        Format("description \"%s\"", descriptions[0]));
}

void CheckMainIcon(const Plugin& plugin) {
  BeginSection("MAINICON");
  // The primary language 0x19 with sublanguage 1 shifted left by 10 gives 25 + 1024 = 1049.
  const WORD russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
  CheckEqual(russian, 1049, "Russian is language 1049");
  const IconResource icon = ReadMainIcon(plugin.module(), russian);
  // Without the group the remaining fields hold their zero defaults, and each check on them would
  // only repeat this failure.
  if (!Check(icon.group_found, "group icon MAINICON in language 1049")) return;
  CheckEqual(icon.entries, 1, "one image in the group");
  CheckEqual(icon.width, 32, "group entry width");
  CheckEqual(icon.height, 32, "group entry height");
  CheckEqual(icon.colour_count, 16, "group entry colour count");
  CheckEqual(icon.bit_count, 4, "group entry bit count");
  if (!Check(icon.image_found, "the image it names, in language 1049")) return;
  CheckEqual(icon.image_width, 32, "image width");
  CheckEqual(icon.image_height, 64, "image height (picture and mask)");
  CheckEqual(icon.image_bit_count, 4, "image bits per pixel");
}

}  // namespace host
