# The libraries kelpalog's adapters use, each behind an INTERFACE target of ours, so that cli/
# asks only whether a target exists: kelpalog_zlib, kelpalog_bzip2, kelpalog_lzma, kelpalog_zstd
# (the decompressors) and kelpalog_pcre2 (--name-regex). Where one is missing, cli/ builds a
# stand-in that refuses the input or the option.
if(WIN32)
  # Cross-built static libraries, when that file is there; it defines the same targets.
  include(${PROJECT_SOURCE_DIR}/cmake/windows_libraries.cmake OPTIONAL)
  return()
endif()

# Debian's packages.
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

function(kelpalog_library name imported)
  add_library(kelpalog_${name} INTERFACE)
  target_link_libraries(kelpalog_${name} INTERFACE ${imported})
endfunction()
kelpalog_library(zlib ZLIB::ZLIB)
kelpalog_library(bzip2 BZip2::BZip2)
kelpalog_library(lzma PkgConfig::LZMA)
kelpalog_library(zstd PkgConfig::ZSTD)
kelpalog_library(pcre2 PkgConfig::PCRE2)
