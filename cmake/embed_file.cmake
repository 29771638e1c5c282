# Writes a C++ source whose function `${FUNCTION}()` returns the bytes of the file ${INPUT} as a
# std::string_view in namespace kelpalog. Run as a script: cmake -DINPUT=... -DOUTPUT=...
# -DFUNCTION=... -P embed_file.cmake
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made from ${INPUT} by cmake/embed_file.cmake; edit that file instead.
#include <string_view>

namespace kelpalog {
namespace {
constexpr char kBytes[] = {
    ${bytes}'\\0'};
}  // namespace

std::string_view ${FUNCTION}() { return std::string_view(kBytes, ${size}); }

}  // namespace kelpalog
")
