#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>
#include <stdexcept>

#include "cli/base/thread_scratch.h"
#include "cli/filter/regex.h"

namespace kelpalog {
namespace {

// Built by appending: GCC 12 warns wrongly (-Wrestrict) of the inlined "'" + std::string.
std::string Quoted(std::string_view value) {
  return std::string("'").append(value).append("'");
}

// PCRE2 in UTF-8 mode with Unicode classes, compiled to machine code where the processor allows.
class Pcre2Regex final : public Regex {
 public:
  Pcre2Regex(std::string_view option, const std::string& pattern, LineEnds line_ends)
      : what_(std::string(option) + ": " + Quoted(pattern)) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    struct Context {
      pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
      ~Context() { pcre2_compile_context_free(context); }
    } compile;
    if (compile.context == nullptr) throw std::bad_alloc();
    pcre2_set_newline(compile.context,
                      line_ends == LineEnds::kCrOrLf ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF);
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_UCP, &error, &offset, compile.context);
    if (code_ == nullptr) {
      throw std::invalid_argument(what_ + " at offset " + std::to_string(offset) + ": " +
                                  Message(error));
    }
    // Where the processor has no JIT support, the interpreter is used.
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
  }
  ~Pcre2Regex() override { pcre2_code_free(code_); }
  Pcre2Regex(const Pcre2Regex&) = delete;
  Pcre2Regex& operator=(const Pcre2Regex&) = delete;

  bool Matches(std::string_view utf8) const override {
    // One match block per thread, for every pattern: a result of 0 (no room for the groups)
    // still means a match, and no group is read.
    struct MatchData {
      pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
      ~MatchData() { pcre2_match_data_free(data); }
    };
    MatchData& match = ThreadScratch<MatchData>();
    if (match.data == nullptr) throw std::bad_alloc();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(utf8.data());
    const int result = jit_
                           ? pcre2_jit_match(code_, subject, utf8.size(), 0, 0, match.data, nullptr)
                           : pcre2_match(code_, subject, utf8.size(), 0, 0, match.data, nullptr);
    // Only "no match" is a no: a match limit, a depth limit or the JIT's stack running out
    // leave the answer unknown.
    if (result == PCRE2_ERROR_NOMATCH) return false;
    if (result < 0) {
      throw PatternFailure(what_ + ": PCRE2 could not finish a match: " + Message(result));
    }
    return true;
  }

 private:
  static std::string Message(int error) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    return reinterpret_cast<const char*>(message);
  }

  std::string what_;
  pcre2_code* code_ = nullptr;
  bool jit_ = false;
};

}  // namespace

std::unique_ptr<Regex> CompileRegex(std::string_view option, const std::string& pattern,
                                    LineEnds line_ends) {
  return std::make_unique<Pcre2Regex>(option, pattern, line_ends);
}

}  // namespace kelpalog
