# Helpers that keep the per-subsystem build files to a line or two.

# Unity batches for speed; the compile-alone check (tools/compile-alone.sh) configures a tree without them,
# and one with a single batch a target (size 0), which every batch of any size is a part of.
option(ORB_UNITY_BUILD "Compile sources in unity batches" ON)
set(ORB_UNITY_BATCH_SIZE 16 CACHE STRING "Sources in one unity batch (0: all sources of a target)")

set(ORB_COMMON_DEFS WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601
    __USE_MINGW_ANSI_STDIO=1 STRICT)
# Warnings switched off for the whole tree, each for a reason:
#  delete-non-virtual-dtor: objects end through the virtual `destroy` that the class macro defines; their
#    destructors are not virtual, so that the object model's virtual slots keep their fixed order.
#  cast-function-type: functions looked up at run time (GetProcAddress) are cast to their real types.
#  subobject-linkage: a unity batch includes its sources as if they were headers, so a test fixture in a
#    source's anonymous namespace counts as a header's; each source still stands in one batch only.
set(ORB_COMMON_OPTS -msse2 -mfpmath=sse -fno-strict-aliasing -Wall -Wno-delete-non-virtual-dtor
    -Wno-cast-function-type -Wno-subobject-linkage)
# Product code (the libraries of the framework and the program) also builds with -Wextra.
set(ORB_PRODUCT_OPTS -Wextra)
set(ORB_LINK_OPTS -static -static-libgcc -static-libstdc++)

# Sources of a list of folders (not recursing into their "tests" folders).
function(orb_collect_sources out)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.c")
    foreach(f ${found})
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/${dir}" "${f}")
      if(NOT rel MATCHES "(^|/)tests/")
        list(APPEND all "${f}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

function(orb_target_defaults target)
  target_compile_definitions(${target} PRIVATE ${ORB_COMMON_DEFS})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX,C>:${ORB_COMMON_OPTS}>)
  target_link_options(${target} PRIVATE ${ORB_LINK_OPTS})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ORB_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${ORB_UNITY_BATCH_SIZE})
endfunction()

# Every test entry, made by orb_add_test(NAME name COMMAND ...) with add_test's arguments. Its time limit is
# a hang guard only, the same for all: a small, emulated or busy machine takes as long as it takes (no test
# measures time). Twenty minutes, below a quarter of the 90 minutes that CI gives a whole run: the slowest
# entries take 5-7 minutes on two busy cores under emulation, and a run with one hung entry still ends in
# time, with ctest naming the entry. The tests' own hang guard (core/tests/CmTestWait.h) stays below a
# quarter of it, so that a hung wait is named by its test (a test may run into it a few times: the wait,
# then the script that waited for the wait's work) before the entry is ended.
set(ORB_TEST_HANG_GUARD 1200)
file(STRINGS "${CMAKE_SOURCE_DIR}/core/tests/CmTestWait.h" orb_wait_guard REGEX "kHangGuardMs = [0-9]+")
string(REGEX MATCH "kHangGuardMs = ([0-9]+)" orb_wait_guard "${orb_wait_guard}")
set(orb_wait_guard "${CMAKE_MATCH_1}")
math(EXPR orb_wait_guard_limit "${ORB_TEST_HANG_GUARD} * 1000 / 4")
if(NOT orb_wait_guard MATCHES "^[0-9]+$" OR orb_wait_guard GREATER_EQUAL orb_wait_guard_limit)
  message(FATAL_ERROR "the tests' hang guard (core/tests/CmTestWait.h: ${orb_wait_guard} ms) must stay below "
                      "a quarter of an entry's (${ORB_TEST_HANG_GUARD} s)")
endif()

function(orb_add_test)
  cmake_parse_arguments(A "" "NAME" "" ${ARGN})
  add_test(${ARGV})
  set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${ORB_TEST_HANG_GUARD})
endfunction()

# orb_add_library(name DIRS dir... LIBS lib...)
function(orb_add_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  orb_collect_sources(srcs ${A_DIRS})
  add_library(${name} STATIC ${srcs})
  orb_target_defaults(${name})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX,C>:${ORB_PRODUCT_OPTS}>)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# orb_add_own_folder_tests(name FILTER filter): the tests of the test program `name` that write beside
# their program (in the program folder: presets, a help map, settings, key commands) run in a copy of the
# program in a folder of its own (bin/name-own-folder), in an entry of their own (name_own_folder) with a
# Wine prefix of its own: in bin every other test program reads its own folder, and one started meanwhile
# would find their files. The program's other entries leave them out (`-filter`); their fixtures refuse to
# run among other programs (platform/tests/OwnProgramFolder.h).
function(orb_add_own_folder_tests name)
  cmake_parse_arguments(A "" "FILTER" "" ${ARGN})
  set(folder "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}-own-folder")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> "${folder}/$<TARGET_FILE_NAME:${name}>" VERBATIM)
  orb_add_test(NAME ${name}_own_folder COMMAND "${CMAKE_SOURCE_DIR}/tools/wine-run.sh"
           --prefix "${CMAKE_BINARY_DIR}/wineprefix-${name}-own-folder" "${folder}/$<TARGET_FILE_NAME:${name}>"
           --gtest_color=no "--gtest_filter=${A_FILTER}")
endfunction()

# orb_add_tests(name DIRS dir... LIBS lib... [PREFIX folder] [SIDE_BY_SIDE] [OWN_FOLDER filter]): one
# GoogleTest program, one ctest entry. With PREFIX the entry runs in a Wine prefix of its own (that folder
# of the build folder): a program whose windows take or lose the activation must not share a desktop with
# another such program. With SIDE_BY_SIDE the entry (name_side_by_side) runs two copies of the program at
# the same time (tools/side-by-side.sh), which fails when either fails: every test runs, twice, with no
# entry of one run. With OWN_FOLDER the tests of the filter run in a copy of the program in a folder of its
# own instead (orb_add_own_folder_tests).
function(orb_add_tests name)
  cmake_parse_arguments(A "SIDE_BY_SIDE" "PREFIX;OWN_FOLDER" "DIRS;LIBS" ${ARGN})
  set(srcs "")
  foreach(dir ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  add_executable(${name} ${srcs})
  orb_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gtest orb_test_main)
  target_precompile_headers(${name} PRIVATE "${CMAKE_SOURCE_DIR}/core/CmPch.h")
  # Tests that open windows on a display run in a "_screen" entry of their own, where a program has one.
  if(NOT A_PREFIX)
    set(A_PREFIX wineprefix)
  endif()
  set(left_out "OnScreen*")
  if(A_OWN_FOLDER)
    orb_add_own_folder_tests(${name} FILTER "${A_OWN_FOLDER}")
    set(left_out "${left_out}:${A_OWN_FOLDER}")
  endif()
  if(A_SIDE_BY_SIDE)
    orb_add_test(NAME ${name}_side_by_side COMMAND "${CMAKE_SOURCE_DIR}/tools/side-by-side.sh"
             --prefix "${CMAKE_BINARY_DIR}/${A_PREFIX}" $<TARGET_FILE:${name}> --gtest_color=no "--gtest_filter=-${left_out}")
  else()
    orb_add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/tools/wine-run.sh" --prefix "${CMAKE_BINARY_DIR}/${A_PREFIX}"
             $<TARGET_FILE:${name}> --gtest_color=no "--gtest_filter=-${left_out}")
  endif()
endfunction()

# The same, for a test folder that may not exist yet.
function(orb_add_optional_tests name)
  cmake_parse_arguments(A "SIDE_BY_SIDE" "PREFIX;OWN_FOLDER" "DIRS;LIBS" ${ARGN})
  set(side_by_side "")
  if(A_SIDE_BY_SIDE)
    set(side_by_side SIDE_BY_SIDE)
  endif()
  set(own_folder "")
  if(A_OWN_FOLDER)
    set(own_folder OWN_FOLDER "${A_OWN_FOLDER}")
  endif()
  foreach(dir ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    if(found)
      orb_add_tests(${name} DIRS ${A_DIRS} LIBS ${A_LIBS} PREFIX ${A_PREFIX} ${side_by_side} ${own_folder})
      return()
    endif()
  endforeach()
endfunction()
