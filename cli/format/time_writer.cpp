#include "cli/format/time_writer.h"

#include "cli/time/zone_time.h"

namespace kelpalog {

char* TimeWriter::Put(char* at, UnixSeconds utc) {
  if (zone_ == nullptr) return iso_.Put(at, utc);
  if (utc < span_.begin || utc >= span_.end) span_ = zone_->SpanAt(utc);
  return PutUtcOffset(iso_.Put(at, utc + span_.east), span_.east);
}

}  // namespace kelpalog
