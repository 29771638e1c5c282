// GetItem as a host drives it: walks over a log in guarded memory, compared call by call with the
// core, and the module's search state across an unload.
#include <cstring>
#include <iterator>
#include <string_view>

#include "check.h"
#include "checks.h"
#include "guarded_text.h"
#include "plugin/readable_region.h"
#include "records/get_item.h"
#include "timeconv/platform.h"

namespace host {

using kelpa::testing::GuardedText;
namespace {

// FirstLine and SecondLine write the log from these fields, and CheckRecordValues compares what is
// read back with them. Where a value is held twice, both forms must be changed together: clock
// "0:01:15" and clock_seconds 75, or first_stamp and hour, minute, second.
struct SampleRecord {
  const char* first_stamp;  // the stamp of the line that holds 'C' and the number after it
  const char* second_stamp;
  bool incoming;
  std::int32_t c_number;
  const char* name;
  std::int32_t left_number;
  std::int32_t right_number;
  const char* clock;
  std::int32_t clock_seconds;
  int hour, minute, second;  // of first_stamp, on 12 January
};

// In log order, since Walk matches the n-th item found with the n-th entry. A left/right pair must
// not occur earlier in the log than in its own record, because Walk finds it by text search. The
// number 1003 is left out here: SampleLog gives it to the interrupted record, so the third item
// must carry 1004.
const SampleRecord kRecords[] = {
    {"12/01 09:15:02", "12/01 09:15:03", true, 1001, "ivanov@mail.ru", 1532, 1600, "0:00:07", 7, 9,
     15, 2},
    {"12/01 09:20:10", "12/01 09:20:12", false, 1002, "\x8F\xA5\xE2\xE0\xAE\xA2", 20480, 20480,
     "0:01:15", 75, 9, 20, 10},
    {"12/01 10:05:00", "12/01 10:05:09", false, 1004, "sidorov@host.ru", 0, 512, "1:02:03", 3723,
     10, 5, 0},
};

// Joined at run time rather than written into the literals: in "\xFE1" the digit would be read as
// part of the hex escape.
constexpr char kSeparator[] = "\xFE";

// Stamp, separator, a byte, the direction letter, a word ("вход" or "выход" in CP866), then 'C'
// with the number eight bytes on.
std::string FirstLine(const char* stamp, bool incoming, std::int32_t c_number) {
  // The letter after the separator's extra byte decides the direction: 0x82 has to come back as
  // 'I' and 0x88 as 'O'.
  const char* letter_and_word = incoming ? "\x82 \xA2\xE5\xAE\xA4" : "\x88 \xA2\xEB\xE5\xAE\xA4";
  return std::string(stamp) + " " + kSeparator + "1" + letter_and_word + " Cmsg-id " +
         std::to_string(c_number) + "\r\n";
}

// Stamp, separator, a byte, the name up to ',', the numbers seven bytes on, the clock seven bytes
// past the space after them.
std::string SecondLine(const SampleRecord& record) {
  // The words "size" and "took:" fill fixed distances. A longer or shorter word would move the
  // number or the clock off the byte where it is read.
  return std::string(record.second_stamp) + " " + kSeparator + "2" + record.name + ", size " +
         std::to_string(record.left_number) + "/" + std::to_string(record.right_number) +
         " took: " + record.clock + "\r\n";
}

std::string Describe(const kelpa::LogItem& item) {
  // strnlen bounds the name, because a wrong record may hold no NUL in it.
  const std::string_view name(item.name, strnlen(item.name, sizeof item.name));
  return Format("time %ld clock %ld left %ld right %ld c %ld dir 0x%02x name '%.*s'",
                static_cast<long>(item.time), static_cast<long>(item.clock_seconds),
                static_cast<long>(item.left_number), static_cast<long>(item.right_number),
                static_cast<long>(item.c_number), static_cast<unsigned char>(item.direction),
                static_cast<int>(name.size()), name.data());
}

// A write of the fill value itself goes unnoticed.
bool AllFill(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != kItemFill) return false;
  }
  return true;
}

}  // namespace

std::string SampleLog() {
  return "12/01 09:00:00 Kelpa: \xE1\xA5\xE1\xE1\xA8\xEF \xAD\xA0\xE7\xA0\xE2\xA0\r\n" +
         FirstLine(kRecords[0].first_stamp, true, kRecords[0].c_number) + SecondLine(kRecords[0]) +
         "12/01 09:16:40 \x8F\xE0\xAE\xA2\xA5\xE0\xAA\xA0 \xAF\xAE\xE7\xE2\xEB\r\n" +
         FirstLine(kRecords[1].first_stamp, false, kRecords[1].c_number) + SecondLine(kRecords[1]) +
         // A record cut short: its separator is passed over, since the next one has a letter too.
         FirstLine("12/01 10:00:00", true, 1003) +
         FirstLine(kRecords[2].first_stamp, false, kRecords[2].c_number) + SecondLine(kRecords[2]) +
         "12/01 10:06:00 Kelpa: \xAA\xAE\xAD\xA5\xE6\r\n";
}

// One plug-in call is paired with one core call on the same pos. A call made to one side alone
// would let mirror_ drift from the module's own state, and later steps would differ for no visible
// reason.
ItemCaller::Step ItemCaller::Call(const unsigned char* pos) {
  Step step;
  // The same fill on both sides lets whole records be compared, bytes that neither side writes
  // included.
  std::memset(&step.dll, kItemFill, sizeof step.dll);
  std::memset(&step.core, kItemFill, sizeof step.core);
  const CallResult result = plugin_.GetItem(pos, &step.dll);
  step.dll_result = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(result.eax));
  step.stack_balanced = result.stack_balanced;
  step.core_result = kelpa::GetItem(mirror_, zone_, kelpa::SystemDateSource(),
                                    kelpa::PageStart(pos), pos, step.core.item);
  return step;
}

void CheckStepAgrees(const ItemCaller::Step& step, const char* label) {
  Check(step.dll_result == step.core_result,
        Format("%s: result %p, the core's %p", label, static_cast<const void*>(step.dll_result),
               static_cast<const void*>(step.core_result)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(&step.dll);
  if (step.dll_result == nullptr) {
    // On null the whole buffer is tested, record and tail, and the field comparison is skipped.
    Check(AllFill(bytes, sizeof step.dll), Format("%s: null leaves the record untouched", label));
    return;
  }
  const bool same = std::memcmp(&step.dll.item, &step.core.item, sizeof step.dll.item) == 0;
  Check(same, same ? Format("%s: record equals the core's", label)
                   : Format("%s: record [%s], the core's [%s]", label,
                            Describe(step.dll.item).c_str(), Describe(step.core.item).c_str()));
  // The comparison above cannot show this: both sides could write the same bytes at 117..119 and
  // still be equal, and the tail is not part of it.
  Check(AllFill(bytes + 117, 3) && AllFill(step.dll.tail, sizeof step.dll.tail),
        Format("%s: bytes 117..119 and from 124 on not written", label));
}

namespace {

// Expected values come from the sample table, not from the core, so a mistake that both sides
// share shows here. The time is the stamp taken as UTC plus seconds_west: with -10800, a stamp of
// 09:15:02 must give 06:15:02 UTC.
void CheckRecordValues(const kelpa::LogItem& item, const SampleRecord& record,
                       const kelpa::ZoneSettings& zone, const std::string& label) {
  CheckEqual(item.direction, record.incoming ? 'I' : 'O', label + ": direction");
  Check(std::strcmp(item.name, record.name) == 0, label + ": name");
  CheckEqual(item.left_number, record.left_number, label + ": left number");
  CheckEqual(item.right_number, record.right_number, label + ": right number");
  CheckEqual(item.clock_seconds, record.clock_seconds, label + ": clock");
  CheckEqual(item.c_number, record.c_number, label + ": number after C");
  // January is never daylight time, whatever the settings.
  CheckEqual(item.time,
             CivilSeconds(YearOfStampMonth(1), 1, 12, record.hour, record.minute, record.second) +
                 zone.seconds_west,
             label + ": time of the record's first stamp");
}

// Feeds each result back as the next position, as a host does, until a null ends the log.
void Walk(ItemCaller& items, GuardedText::Guard guard, const char* where,
          const kelpa::ZoneSettings& zone) {
  const std::string log = SampleLog();
  const GuardedText text(log, guard);

  const unsigned char* pos = text.begin();
  std::size_t found = 0;
  // Three records take four calls, the last of them giving null. The limit of ten ends a walk that
  // never gets a null, and the count after the loop then fails.
  for (int call = 1; call <= 10; ++call) {
    const std::string label =
        Format("%s, call %d at offset %u", where, call, static_cast<unsigned>(text.offset_of(pos)));
    const ItemCaller::Step step = items.Call(pos);
    CheckStepAgrees(step, label.c_str());
    if (step.dll_result == nullptr) break;
    // Items beyond the table have nothing to be compared with, but they still count and fail the
    // total.
    if (found < std::size(kRecords)) {
      const SampleRecord& record = kRecords[found];
      CheckRecordValues(step.dll.item, record, zone, label);
      const std::string numbers =
          std::to_string(record.left_number) + "/" + std::to_string(record.right_number);
      // For "1532/1600" the expected offset is that of the '1' of 1600: the start of the pair,
      // plus four digits, plus one for the slash. The next search thus starts inside the record
      // just read.
      CheckEqual(text.offset_of(step.dll_result),
                 log.find(numbers) + std::to_string(record.left_number).size() + 1,
                 label + ": continues one past the record's '/'");
    }
    ++found;
    pos = step.dll_result;
  }
  CheckEqual(found, std::size(kRecords), Format("%s: records found", where));
}

}  // namespace

// The first placement catches reads past the terminator, the second reads before the first byte.
// Both walks share one ItemCaller, so the second starts with the search state the first one left.
void CheckGetItemWalks(ItemCaller& items, const kelpa::ZoneSettings& zone) {
  BeginSection("GetItem walks");
  Walk(items, GuardedText::Guard::kAfterTerminator, "log ending at an unreadable page", zone);
  Walk(items, GuardedText::Guard::kBeforeStart, "log after an unreadable page", zone);
}

// Shows that the search state lives as long as the loaded module: the probe call gives NAME with
// no state, OTHER once a start is remembered, and NAME again after a reload.
void CheckReload(Plugin& plugin, ItemCaller& items) {
  BeginSection("unload and load again");
  // When the remembered search start is this text's second separator, a call two bytes before
  // it steps past that separator and takes the next one: the name read is OTHER, not NAME.
  const std::string probe_text =
      "\n05/03 10:20:30 \xFE"
      "x\x82 Cabcdef 42\n"
      "05/03 10:20:31 \xFE\x82"
      "NAME,ghijkl77/88 mnopqr1:02:03\n"
      "05/03 10:20:32 \xFE"
      "zOTHER,ghijkl11/22 mnopqr2:03:04\n";
  // The string has to stay in place and unchanged to the end, as the remembered start is a
  // position in it and the result pointers of two loads are compared.
  const auto* text = reinterpret_cast<const unsigned char*>(probe_text.c_str());
  // Points at the last digit of the second stamp, 10:20:31; a space and then the separator follow.
  const unsigned char* probe = text + probe_text.find("\xFE\x82") - 2;

  const ItemCaller::Step first_load = items.Call(probe);
  CheckStepAgrees(first_load, "first call after the first load");
  Check(std::strcmp(first_load.dll.item.name, "NAME") == 0,
        "first call after the first load: no remembered start, name NAME");

  // A single call from the start is enough to leave the second separator remembered.
  CheckStepAgrees(items.Call(text), "walk from the text's start");
  const ItemCaller::Step remembered = items.Call(probe);
  CheckStepAgrees(remembered, "the same call after a walk");
  Check(std::strcmp(remembered.dll.item.name, "OTHER") == 0,
        "the same call after a walk steps past the remembered separator: name OTHER");

  // The probe call changed the state too, so the remembered start is set again. Otherwise a state
  // that outlived the unload might not alter the probe's answer.
  CheckStepAgrees(items.Call(text), "walk from the text's start again");
  plugin.Unload();
  // The mirror must be cleared along with the module, before the next call, or the core would
  // still answer OTHER.
  items.ModuleReloaded();
  // Were the module still held, loading it again would hand back the same image with its old
  // state, and the reload would prove nothing.
  Check(GetModuleHandleA(kDllName) == nullptr, "FreeLibrary unloads the module");
  if (!Check(plugin.Load(), "LoadLibraryA loads it again")) return;

  const ItemCaller::Step reloaded = items.Call(probe);
  CheckStepAgrees(reloaded, "first call after the reload");
  // Compares the whole buffer, tail included.
  Check(reloaded.dll_result == first_load.dll_result &&
            std::memcmp(&reloaded.dll, &first_load.dll, sizeof reloaded.dll) == 0,
        "first call after the reload gives what the first call after the first load gave");
}

}  // namespace host
