#pragma once

#include <cstdint>
#include <string>

#include "plugin_module.h"
#include "records/log_item.h"
#include "records/search_state.h"
#include "timeconv/date_parts.h"

namespace host {

// An item record with room behind it, so that writes past the 124 bytes show.
struct ItemBuffer {
  kelpa::LogItem item;
  unsigned char tail[36];
};
inline constexpr unsigned char kItemFill = 0xCC;

// Every GetItem call goes to the plug-in and, on the same bytes, to the core with a mirror of the
// module's search state: null at each load and changed by each call as the module's own is. Both
// records start filled with kItemFill.
class ItemCaller {
 public:
  struct Step {
    const unsigned char* dll_result;
    const unsigned char* core_result;
    bool stack_balanced;
    ItemBuffer dll;
    ItemBuffer core;
  };

  ItemCaller(const Plugin& plugin, const kelpa::ZoneSettings& zone)
      : plugin_(plugin), zone_(zone) {}
  Step Call(const unsigned char* pos);
  void ModuleReloaded() { mirror_ = kelpa::SearchState{}; }

 private:
  const Plugin& plugin_;
  kelpa::ZoneSettings zone_;
  kelpa::SearchState mirror_;
};

// Checks that the two sides of a step agree, that the plug-in wrote nothing outside its fields,
// and nothing at all on a null result.
void CheckStepAgrees(const ItemCaller::Step& step, const char* label);

// Calendar seconds of a UTC civil date and time, worked out apart from the module's own code.
std::int64_t CivilSeconds(int year, unsigned month, unsigned day, int hour, int minute, int second);

// The year that a stamp of `month` belongs to today: this year, or last year for a later month.
int YearOfStampMonth(unsigned month);

// A small log of this kind, CRLF lines, as a host would read it from disk: three records (one of
// them after an interrupted one) among lines that are no records.
std::string SampleLog();

// Parts of the run; each prints its own checks.
void CheckExports(const Plugin& plugin);
void CheckCallingConvention(const Plugin& plugin, ItemCaller& items);
void CheckPluginInfo(const Plugin& plugin);
void CheckMainIcon(const Plugin& plugin);
void CheckTestBlock(const Plugin& plugin);
void CheckGetDateTime(const Plugin& plugin, const kelpa::ZoneSettings& zone);
void CheckGetItemWalks(ItemCaller& items, const kelpa::ZoneSettings& zone);
// Needs the very first GetItem call after the first load; leaves the plug-in loaded again.
void CheckReload(Plugin& plugin, ItemCaller& items);

// The modes of the program besides the full run.
int RunTzCheck(int argc, const char* const* argv);
int Show(const char* sample_path);

}  // namespace host
