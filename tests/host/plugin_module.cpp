/*
 * Loads the plug-in, calls its exports through the stdcall thunk, and reads its headers and
 * resources straight from the mapped image. A successful Load comes first: it fills the export
 * pointers that Call picks by index, and the GetDateTime, GetItem, GetPluginInfo and TestBlock
 * wrappers only turn pointers into 32-bit arguments for Call. The free functions need just the
 * module handle, which they treat as the image's base address. What they return by value outlives
 * Unload, but addresses into the image do not.
 */
#include "plugin_module.h"

#include <cstring>

namespace host {
namespace {

// A pointer as the 32-bit stack argument that the plug-in takes.
std::uint32_t Arg(const void* p) {
  // The narrowing loses nothing only while pointers are 32 bits wide, as they are in the process
  // that can load this module.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// An HMODULE is the address at which the image is mapped, so the DOS header lies at offset 0 and
// its e_lfanew leads to the NT headers. They are read in the 32-bit layout; a 64-bit image keeps
// its data directories at other offsets.
const IMAGE_NT_HEADERS32& NtHeaders(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return *reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos.e_lfanew);
}

}  // namespace

bool Plugin::Load() {
  module_ = LoadLibraryA(kDllName);
  if (module_ == nullptr) return false;
  for (int i = 0; i < 4; ++i) {
    exports_[i] = GetProcAddress(module_, kExportNames[i].name);
    if (exports_[i] == nullptr) return false;
  }
  return true;
}

// Clearing the handle makes a second call harmless, and clearing the pointers leaves no address
// into the unmapped module.
void Plugin::Unload() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  for (FARPROC& function : exports_) function = nullptr;
}

// export_index is the position in kExportNames, one less than the ordinal: TestBlock is index 3,
// ordinal 4. Both argument slots are filled each time, but only `count` of them are pushed, so the
// unused zero never reaches the callee.
CallResult Plugin::Call(int export_index, std::uint32_t first, std::uint32_t second,
                        std::uint32_t count) const {
  const std::uint32_t args[2] = {first, second};
  const CallResult result =
      CallStdcall(reinterpret_cast<std::uintptr_t>(exports_[export_index]), args, count);
  if (!result.stack_balanced) ++unbalanced_calls_;
  return result;
}

CallResult Plugin::GetDateTime(const unsigned char* pos) const {
  return Call(0, Arg(pos), 0, 1);
}
CallResult Plugin::GetItem(const unsigned char* pos, void* item) const {
  return Call(1, Arg(pos), Arg(item), 2);
}
CallResult Plugin::GetPluginInfo(void* info) const {
  return Call(2, Arg(info), 0, 1);
}
CallResult Plugin::TestBlock(const unsigned char* block) const {
  return Call(3, Arg(block), 0, 1);
}

// Follows the directory's three arrays, whose entries are offsets from the image base. Name i
// belongs to slot name_ordinals[i] of the function array, and that slot number does not include
// the ordinal base: slot 2 with base 1 is ordinal 3.
bool ReadExportTable(HMODULE module, ExportTable& table) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const IMAGE_DATA_DIRECTORY& entry =
      NtHeaders(module).OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A zero address means that the image has no export directory; `table` is then left as it was.
  if (entry.VirtualAddress == 0) return false;
  const auto& directory =
      *reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(base + directory.AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + directory.AddressOfNames);
  const auto* name_ordinals = reinterpret_cast<const WORD*>(base + directory.AddressOfNameOrdinals);

  table.module_name = reinterpret_cast<const char*>(base + directory.Name);
  table.base = directory.Base;
  table.number_of_functions = directory.NumberOfFunctions;
  table.number_of_names = directory.NumberOfNames;
  table.named.clear();
  for (DWORD i = 0; i < directory.NumberOfNames; ++i) {
    const WORD index = name_ordinals[i];
    table.named.push_back({reinterpret_cast<const char*>(base + names[i]), directory.Base + index,
                           reinterpret_cast<std::uintptr_t>(base + functions[index])});
  }
  return true;
}

bool IsInsideImage(HMODULE module, const void* p) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* byte = static_cast<const unsigned char*>(p);
  // The range is half open: the first byte of the image counts as inside, the byte at base +
  // SizeOfImage does not.
  return byte >= base && byte < base + NtHeaders(module).OptionalHeader.SizeOfImage;
}

namespace {

#pragma pack(push, 2)
// The group icon resource: a header and one 14-byte entry per image.
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colour_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes_in_resource;
  // The ID of the RT_ICON resource that holds the pixels; an .ico file has a 4-byte file offset in
  // this place.
  WORD icon_id;
};
struct GroupIconHeader {
  WORD reserved;
  WORD type;  // 1 for icons
  WORD count;
};
#pragma pack(pop)
// Default packing would round the entry up to 16 bytes to align its DWORD; a pack of 2 keeps the
// 14 bytes of the resource.
static_assert(sizeof(GroupIconEntry) == 14);
static_assert(sizeof(GroupIconHeader) == 6);

// Returns a pointer into the module's own image, so nobody frees it and it is valid only while the
// module is loaded. `size` is written only if the resource is found.
const void* LoadResourceBytes(HMODULE module, LPCSTR type, LPCSTR name, WORD language,
                              DWORD& size) {
  HRSRC found = FindResourceExA(module, type, name, language);
  if (found == nullptr) return nullptr;
  size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  return loaded == nullptr ? nullptr : LockResource(loaded);
}

}  // namespace

IconResource ReadMainIcon(HMODULE module, WORD language) {
  IconResource icon;
  DWORD size = 0;
  const void* group = LoadResourceBytes(module, RT_GROUP_ICON, "MAINICON", language, size);
  if (group == nullptr || size < sizeof(GroupIconHeader)) return icon;
  icon.group_found = true;
  GroupIconHeader header;
  std::memcpy(&header, group, sizeof header);
  icon.entries = header.count;
  // `entries` is already set, so an empty group is reported as found with 0 images. Only the first
  // entry is read.
  if (header.count == 0 || size < sizeof header + sizeof(GroupIconEntry)) return icon;
  GroupIconEntry entry;
  std::memcpy(&entry, static_cast<const unsigned char*>(group) + sizeof header, sizeof entry);
  icon.width = entry.width;
  icon.height = entry.height;
  icon.colour_count = entry.colour_count;
  icon.bit_count = entry.bit_count;

  const void* image =
      LoadResourceBytes(module, RT_ICON, MAKEINTRESOURCEA(entry.icon_id), language, size);
  if (image == nullptr || size < sizeof(BITMAPINFOHEADER)) return icon;
  icon.image_found = true;
  BITMAPINFOHEADER bitmap;
  std::memcpy(&bitmap, image, sizeof bitmap);
  icon.image_width = bitmap.biWidth;
  icon.image_height = bitmap.biHeight;
  icon.image_bit_count = bitmap.biBitCount;
  return icon;
}

}  // namespace host
