#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/log_item.h"

namespace kelpalog {

// A name as the output shows it: its CP866 bytes converted to UTF-8, or the bytes as they are.
void AppendName(std::string& out, std::string_view cp866, bool raw_bytes);

// A JSON string literal. With bytes_as_code_points every byte from 0x80 up is written as \u00XX,
// so raw CP866 bytes survive as code points 0x80 to 0xFF.
void AppendJsonString(std::string& out, std::string_view text, bool bytes_as_code_points);

// A CSV field, quoted as RFC 4180 asks when it holds a comma or a quote. Backslash, tab, LF and CR
// become \\ \t \n \r and other control bytes \xXX, as in TSV; with escape_bytes, so do bytes
// from 0x80 up. A field that begins with = + - or @ gets a leading apostrophe, so that a
// spreadsheet shows it as text instead of evaluating it.
void AppendCsvField(std::string& out, std::string_view text, bool escape_bytes);

// A TSV field or table cell: backslash, tab, LF and CR as \\ \t \n \r, other control bytes as
// \xXX, so that one item stays one line and a terminal shows what the name holds.
void AppendTsvField(std::string& out, std::string_view text);

// The same fields written straight from a name's CP866 bytes into a caller's buffer, converting
// and escaping in one pass; each returns the end of what it wrote. `raw_bytes` is --raw-names:
// PutJsonName is AppendName then AppendJsonString(raw_bytes), PutCsvName AppendName then
// AppendCsvField(raw_bytes), PutTsvName AppendName then AppendTsvField. The buffer must have
// NameFieldRoom(cp866.size()) bytes from `at`: the bytes past the end may be overwritten.
constexpr std::size_t NameFieldRoom(std::size_t name_bytes) {
  return 6 * name_bytes + 2 + 8;  // \u00XX for each byte, the quotes, one spare 8-byte copy
}
char* PutJsonName(char* at, std::string_view cp866, bool raw_bytes);
char* PutCsvName(char* at, std::string_view cp866, bool raw_bytes);
char* PutTsvName(char* at, std::string_view cp866, bool raw_bytes);

// The same from an item's name as GetItem leaves it: NUL-terminated within its array, whose bytes
// after the NUL do not count. The buffer must have NameFieldRoom(kelpa::kNameCapacity) bytes.
using ItemName = decltype(kelpa::LogItem::name);
char* PutJsonName(char* at, const ItemName& name, bool raw_bytes);
char* PutCsvName(char* at, const ItemName& name, bool raw_bytes);
char* PutTsvName(char* at, const ItemName& name, bool raw_bytes);

}  // namespace kelpalog
