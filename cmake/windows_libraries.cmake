# kelpalog.exe's decompressors and regular expressions: zlib, liblzma, libzstd, libbz2 and PCRE2
# (8-bit), cross-built statically from Debian's source packages, so that the Windows program
# decodes and matches with the code the Linux build uses and still needs nothing but Windows' own
# DLLs. scripts/fetch-sources brings the sources into the build tree (their signatures checked);
# each library is built once into third_party/NAME_VERSION, where later configures and builds
# find it and build nothing. The targets kelpalog_zlib, kelpalog_bzip2, kelpalog_lzma,
# kelpalog_zstd and kelpalog_pcre2 name them.
include_guard(GLOBAL)
include(ExternalProject)

set(kelpalog_debian_sources ${CMAKE_BINARY_DIR}/debian-sources)
set(kelpalog_third_party ${CMAKE_BINARY_DIR}/third_party)

# Quick when the sources are there; a version that cannot be had any more is reported.
execute_process(
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/fetch-sources ${kelpalog_debian_sources}
  RESULT_VARIABLE fetch_status
  ERROR_VARIABLE fetch_messages
  ERROR_STRIP_TRAILING_WHITESPACE)
if(fetch_messages)
  message(NOTICE "${fetch_messages}")
endif()
if(NOT fetch_status EQUAL 0)
  message(FATAL_ERROR "scripts/fetch-sources failed: Debian's sources of kelpalog.exe's "
                      "libraries are missing (scripts/setup adds the deb-src entries apt needs)")
endif()

file(STRINGS ${kelpalog_debian_sources}/manifest.txt manifest_lines)
foreach(line IN LISTS manifest_lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 version)
  list(GET fields 2 source)
  set(kelpalog_${name}_version ${version})
  set(kelpalog_${name}_source ${source})
endforeach()

set(kelpalog_library_cmake_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TESTING=OFF
  -Wno-dev)

# kelpalog_NAME: the static library ARCHIVE inside the library's cache folder, its headers and
# the DEFINITIONS its headers want from a static build's users. Unless an earlier build left it
# in the cache, it is built by ExternalProject with the further arguments (SOURCE_DIR among them).
function(kelpalog_windows_library name archive definitions)
  set(version ${kelpalog_${name}_version})
  set(prefix ${kelpalog_third_party}/${name}_${version})
  # Linked into the program, so its copyright and licence go with it: Debian's statement of them.
  set_property(GLOBAL APPEND PROPERTY KELPALOG_WINDOWS_LIBRARY_COPYRIGHTS
    "${name}=${kelpalog_${name}_source}/debian/copyright")
  add_library(kelpalog_${name} STATIC IMPORTED GLOBAL)
  # An imported target's include folder must exist at configure time, before the build fills it.
  file(MAKE_DIRECTORY ${prefix}/include)
  set_target_properties(kelpalog_${name} PROPERTIES
    IMPORTED_LOCATION ${prefix}/${archive}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_COMPILE_DEFINITIONS "${definitions}")
  if(EXISTS ${prefix}/built)
    return()
  endif()
  message(STATUS "kelpalog.exe: ${name} ${version} is built from Debian's source by this build")
  ExternalProject_Add(kelpalog_${name}_build
    PREFIX ${kelpalog_third_party}/work/${name}_${version}
    INSTALL_DIR ${prefix}
    CMAKE_GENERATOR Ninja
    BUILD_BYPRODUCTS ${prefix}/${archive}
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_INSTALL ON
    LOG_OUTPUT_ON_FAILURE ON
    ${ARGN})
  # Written last: a build cut short leaves no mark, and is done again.
  ExternalProject_Add_Step(kelpalog_${name}_build mark_built
    COMMAND ${CMAKE_COMMAND} -E touch ${prefix}/built
    DEPENDEES install)
  add_dependencies(kelpalog_${name} kelpalog_${name}_build)
endfunction()

# zlib's CMake build always adds its DLL and example programs: only the static library is built.
kelpalog_windows_library(zlib lib/libz.a ""
  SOURCE_DIR ${kelpalog_zlib_source}
  CMAKE_ARGS ${kelpalog_library_cmake_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zlibstatic
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include
  COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libzlibstatic.a <INSTALL_DIR>/lib/libz.a
  COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/zlib.h <BINARY_DIR>/zconf.h <INSTALL_DIR>/include)

# liblzma alone, not the xz programs.
kelpalog_windows_library(lzma lib/liblzma.a LZMA_API_STATIC
  SOURCE_DIR ${kelpalog_lzma_source}
  CMAKE_ARGS ${kelpalog_library_cmake_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target liblzma
  INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --component liblzma_Development)

# Debian's libzstd reads the legacy formats from v0.5 on, as here; decoding needs no threads.
kelpalog_windows_library(zstd lib/libzstd.a ""
  SOURCE_DIR ${kelpalog_zstd_source}
  SOURCE_SUBDIR build/cmake
  CMAKE_ARGS ${kelpalog_library_cmake_args}
    -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON
    -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=ON
    -DZSTD_LEGACY_LEVEL=5)

kelpalog_windows_library(bzip2 lib/libbz2.a ""
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/third_party/bzip2
  CMAKE_ARGS ${kelpalog_library_cmake_args} -DBZIP2_SOURCE_DIR=${kelpalog_bzip2_source})

# With the JIT compiler, as Debian builds it for Linux.
kelpalog_windows_library(pcre2 lib/libpcre2-8.a PCRE2_STATIC
  SOURCE_DIR ${kelpalog_pcre2_source}
  CMAKE_ARGS ${kelpalog_library_cmake_args}
    -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF)
