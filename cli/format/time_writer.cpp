#include "cli/format/time_writer.h"

#include <cstring>

#include "cli/time/zone_time.h"

namespace kelpalog {

char* TimeWriter::Put(char* at, UnixSeconds utc) {
  if (zone_ == nullptr) return iso_.Put(at, utc);
  if (utc < span_.begin || utc >= span_.end) {
    span_ = zone_->SpanAt(utc);
    PutUtcOffset(offset_text_, span_.east);
  }
  at = iso_.Put(at, utc + span_.east);
  std::memcpy(at, offset_text_, 6);  // the room holds it: the time takes 19 bytes of it
  return at + 6;
}

}  // namespace kelpalog
