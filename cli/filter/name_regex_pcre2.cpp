#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>
#include <stdexcept>

#include "cli/filter/name_regex.h"

namespace kelpalog {
namespace {

// Built by appending: GCC 12 warns wrongly (-Wrestrict) of the inlined "'" + std::string.
std::string Quoted(std::string_view value) {
  return std::string("'").append(value).append("'");
}

// PCRE2 in UTF-8 mode with Unicode classes, compiled to machine code where the processor allows.
class Pcre2NameRegex final : public NameRegex {
 public:
  explicit Pcre2NameRegex(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (code_ == nullptr) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, sizeof message);
      throw std::invalid_argument("--name-regex: " + Quoted(pattern) + " at offset " +
                                  std::to_string(offset) + ": " +
                                  reinterpret_cast<const char*>(message));
    }
    // Where the processor has no JIT support, the interpreter is used.
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
  }
  ~Pcre2NameRegex() override { pcre2_code_free(code_); }
  Pcre2NameRegex(const Pcre2NameRegex&) = delete;
  Pcre2NameRegex& operator=(const Pcre2NameRegex&) = delete;

  bool Matches(std::string_view utf8_name) const override {
    // One match block per thread, for every pattern: a result of 0 (no room for the groups)
    // still means a match, and no group is read.
    struct MatchData {
      pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
      ~MatchData() { pcre2_match_data_free(data); }
    };
    thread_local MatchData match;
    if (match.data == nullptr) throw std::bad_alloc();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(utf8_name.data());
    const int result =
        jit_ ? pcre2_jit_match(code_, subject, utf8_name.size(), 0, 0, match.data, nullptr)
             : pcre2_match(code_, subject, utf8_name.size(), 0, 0, match.data, nullptr);
    return result >= 0;
  }

 private:
  pcre2_code* code_ = nullptr;
  bool jit_ = false;
};

}  // namespace

std::unique_ptr<NameRegex> CompileNameRegex(const std::string& pattern) {
  return std::make_unique<Pcre2NameRegex>(pattern);
}

}  // namespace kelpalog
