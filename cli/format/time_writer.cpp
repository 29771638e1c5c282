#include "cli/format/time_writer.h"

#include "cli/time/zone_time.h"

namespace kelpalog {

char* TimeWriter::Put(char* at, UnixSeconds utc) {
  if (!local_zone_) return iso_.Put(at, utc);
  // Hours counted from the epoch, rounded down also before it.
  const UnixSeconds hour = utc >= 0 ? utc / 3600 : (utc - 3599) / 3600;
  if (hour != offset_hour_) {
    offset_hour_ = hour;
    offset_east_ = InZone(utc, *local_zone_).east;
  }
  return PutUtcOffset(iso_.Put(at, utc + offset_east_), offset_east_);
}

}  // namespace kelpalog
