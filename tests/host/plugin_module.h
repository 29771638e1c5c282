#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stdcall_thunk.h"

namespace host {

inline constexpr char kDllName[] = "ZUN_Kelpa_Rus.dll";

struct ExportName {
  WORD ordinal;
  const char* name;
};

// The exports a host relies on, in ordinal order.
inline constexpr ExportName kExportNames[] = {
    {1, "GetDateTime"}, {2, "GetItem"}, {3, "GetPluginInfo"}, {4, "TestBlock"}};

// The plug-in as a host holds it: loaded by file name from the program's folder, exports looked
// up by name, every call made through the stdcall thunk.
class Plugin {
 public:
  // False when the module does not load or an export is missing by name.
  bool Load();
  void Unload();
  HMODULE module() const { return module_; }

  CallResult GetDateTime(const unsigned char* pos) const;
  CallResult GetItem(const unsigned char* pos, void* item) const;
  CallResult GetPluginInfo(void* info) const;
  CallResult TestBlock(const unsigned char* block) const;

  // Calls, over the whole run, that left the stack pointer other than they found it.
  int unbalanced_calls() const { return unbalanced_calls_; }

 private:
  CallResult Call(int export_index, std::uint32_t first, std::uint32_t second,
                  std::uint32_t count) const;

  HMODULE module_ = nullptr;
  FARPROC exports_[4] = {};
  mutable int unbalanced_calls_ = 0;
};

// The export directory as the loaded image records it.
struct ExportTable {
  struct Named {
    std::string name;
    DWORD ordinal;  // biased by `base`, as GetProcAddress takes it
    std::uintptr_t address;
  };
  std::string module_name;
  DWORD base = 0;
  DWORD number_of_functions = 0;
  DWORD number_of_names = 0;
  std::vector<Named> named;  // in the order of the name table
};

bool ReadExportTable(HMODULE module, ExportTable& table);

// Whether p lies in the module's mapped image.
bool IsInsideImage(HMODULE module, const void* p);

// The MAINICON group and its single image, as the resource section holds them.
struct IconResource {
  bool group_found = false;
  unsigned entries = 0;
  unsigned width = 0;  // from the group entry; 0 stands for 256
  unsigned height = 0;
  unsigned colour_count = 0;
  unsigned bit_count = 0;
  bool image_found = false;
  long image_width = 0;  // from the image's BITMAPINFOHEADER: the height covers both masks
  long image_height = 0;
  unsigned image_bit_count = 0;
};

IconResource ReadMainIcon(HMODULE module, WORD language);

}  // namespace host
