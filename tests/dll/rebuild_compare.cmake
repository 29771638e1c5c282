# Builds the plug-in afresh in another folder and compares the file with REFERENCE byte for byte:
# the same sources must give the same bytes whatever the folder or the time of the build.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DREFERENCE=.../ZUN_Kelpa_Rus.dll -P rebuild_compare.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/i686-w64-mingw32.cmake
          -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target ZUN_Kelpa_Rus
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${REFERENCE}
                        ${WORK_DIR}/bin/ZUN_Kelpa_Rus.dll RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "two builds of the same sources differ: ${REFERENCE} and "
                      "${WORK_DIR}/bin/ZUN_Kelpa_Rus.dll")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "a second build in another folder gave the same bytes")
