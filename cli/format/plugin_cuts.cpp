/*
 * Detects what the plug-in's reading loses in each record, a name past the fixed array or a number
 * past 32 bits, and keeps one sticky flag for each kind. The walks raise the flags through Saw(),
 * and Note() turns whichever are set into one sentence.
 */
#include "cli/format/plugin_cuts.h"

#include "cli/base/item_fields.h"
#include "cli/base/record_fields.h"
#include "records/log_item.h"

namespace kelpalog {

void PluginCuts::Saw(const RecordView& record) {
  constexpr auto kRelaxed = std::memory_order_relaxed;
  // Only a name that fills the item's array can have been cut; its bytes tell.
  if (!name_cut_.load(kRelaxed) && NameBytes(record.item).size() == kelpa::kNameCapacity &&
      WholeName(record).size() > kelpa::kNameCapacity) {
    name_cut_.store(true, kRelaxed);
  }
  // Both flags only go from false to true and publish no other data, so relaxed order is enough;
  // once set, the wide numbers need no more reading.
  if (number_wrapped_.load(kRelaxed)) return;
  WideNumbers numbers;
  ReadWideNumbers(record, numbers);
  if (numbers.Digits() != 0) number_wrapped_.store(true, kRelaxed);
}

std::string PluginCuts::Note() const {
  const bool name = name_cut_.load(std::memory_order_relaxed);
  const bool number = number_wrapped_.load(std::memory_order_relaxed);
  if (!name && !number) return {};
  const char* what = name && number ? "names longer than 99 bytes are cut and numbers wider than "
                                      "32 bits wrapped"
                     : name         ? "names longer than 99 bytes are cut"
                                    : "numbers wider than 32 bits are wrapped";
  return std::string("--as-plugin: ") + what +
         " in the items shown, as the plug-in reads them (without --as-plugin they are whole)";
}

}  // namespace kelpalog
