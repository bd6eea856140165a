# Shared build rules: warnings, sanitizers, exact arithmetic, and helpers for libraries,
# modules, test programs and fuzz targets.

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wmissing-declarations>)
# clang stamps a precompiled header with its build time, which ccache cannot cache.
add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,Clang>:SHELL:-Xclang -fno-pch-timestamp>")
if(VELOR_WERROR)
  add_compile_options(-Werror)
endif()
option(VELOR_TSAN "Build with ThreadSanitizer" OFF)
if(VELOR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VELOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments every library: coverage counters, ASan and UBSan on all code, so
# that libFuzzer sees and checks the readers under each target, not only the target's own file.
# The fuzzer's main is linked into the targets alone. The vptr check is left out: every module
# keeps its own type information (hidden visibility), which that check takes for a wrong type.
if(VELOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

set(VELOR_PYTHON /usr/bin/python3)

# velor_folder_sources(<variable> [<folder>]): every .cpp/.c of a folder (the current one by
# default) and of all its subfolders, except those under a tests/ folder, so that a file dropped
# into any subfolder builds without a CMake edit.
function(velor_folder_sources variable)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  endif()
  file(GLOB_RECURSE relative CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.cpp ${folder}/*.c)
  list(FILTER relative EXCLUDE REGEX "(^|/)tests/")
  list(TRANSFORM relative PREPEND ${folder}/)
  set(${variable} ${relative} PARENT_SCOPE)
endfunction()

# velor_add_library(<target> [DEPS <libs...>] [SOURCES <files...>]): a static library, compiled
# with -fPIC, of every .cpp/.c directly in the current folder, or with RECURSE of the folder and
# all its subfolders but tests/. Includes are written from the repository root.
function(velor_add_library target)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  elseif(ARG_RECURSE)
    velor_folder_sources(sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# velor_add_module(<target> EXPORTS <symbols...> [DEPS <libs...>] [SOURCES <files...>]
#                  [OUTPUT_NAME <name>] [SUFFIX <suffix>] [NEVER_UNLOADED]):
# a loadable module that exports only the named entry points and keeps its own copy of every
# static library it links (its own singletons), as a Windows DLL does.
function(velor_add_module target)
  cmake_parse_arguments(ARG "NEVER_UNLOADED" "OUTPUT_NAME;SUFFIX" "EXPORTS;DEPS;SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(globals "")
  foreach(sym IN LISTS ARG_EXPORTS)
    string(APPEND globals "    ${sym};\n")
  endforeach()
  file(WRITE ${script} "{\n  global:\n${globals}  local:\n    *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--exclude-libs,ALL)
  # clang links the sanitizer and coverage runtimes into programs only: a module of a clang
  # sanitizer or fuzz build finds them in the program that loads it.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (VELOR_SANITIZE OR VELOR_TSAN OR VELOR_FUZZ)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  # A module that stays loaded for the life of the process once loaded: it keeps its statics
  # (platform/win32/ExitGate.h).
  if(ARG_NEVER_UNLOADED)
    target_link_options(${target} PRIVATE -Wl,-z,nodelete)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" LINK_DEPENDS ${script})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${ARG_SUFFIX})
  endif()
endfunction()

# velor_test_pch: the precompiled gtest and gmock headers every test program reuses. It is a
# program so that its code model (-fPIE) is the one of the test programs that reuse it.
add_executable(velor_test_pch ${CMAKE_CURRENT_LIST_DIR}/TestPrecompiledMain.cpp)
target_link_libraries(velor_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(velor_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

# Test programs compile their files in batches of this many per translation unit: the headers
# of the code under test are parsed once per batch rather than once per file. 1 turns it off.
set(VELOR_TEST_UNITY_BATCH 6 CACHE STRING "Test files compiled together in one translation unit")
# Test files that define the same file-local name as another file of their program are compiled
# alone (paths below the repository root). A test file that stops compiling in its batch with
# "redefinition of" or "is ambiguous" for a helper of another file belongs here.
set(VELOR_TEST_UNITY_ALONE
    bridge/tests/oracle/OtherKindsConversionTest.cpp
    foundations/core/tests/OutputterFileTextTest.cpp
    foundations/core/tests/ZipMapTest.cpp
    foundations/datamodule/tests/RelationalModelTest.cpp
    foundations/datamodule/tests/TextValueTest.cpp
    foundations/dicom/writing/tests/AttributeRoundTripTest.cpp
    foundations/processing/tests/CephalometricV1Test.cpp
    foundations/processing/tests/LutTest.cpp
    foundations/processing/tests/MultiLevelEqualisationTest.cpp
    foundations/processing/tests/PanoramicFilterTest.cpp
    platform/dcmacc/tests/oracle/DcmAccSaveTest.cpp
    tests/e2e/ArchiveFilesTest.cpp
    tests/e2e/BridgeRoadTest.cpp)

# velor_add_tests(<target> [DEPS <libs...>] [LABEL <label>] [SOURCES <files...>]
#                 [RESOURCE_LOCK <name>]):
# one GoogleTest program per folder, from tests/*.cpp unless SOURCES are given, linked with the
# shared test library velor_testing (testing/). Tests sharing a RESOURCE_LOCK never run at once.
function(velor_add_tests target)
  cmake_parse_arguments(ARG "" "LABEL;RESOURCE_LOCK" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  set(lock "")
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT sources)
    # A folder whose tests are not written yet still configures.
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} velor_testing GTest::gtest GTest::gmock
                                          GTest::gtest_main)
  # g++ 12's flow analysis at -O2 reports impossible sizes in inlined standard-library code of the
  # test fixtures (GCC bugs 105329, 105651); the libraries themselves stay free of these warnings.
  set(optimised $<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>)
  target_compile_options(
    ${target} PRIVATE $<${optimised}:-Wno-maybe-uninitialized -Wno-stringop-overflow
                      -Wno-stringop-overread -Wno-array-bounds -Wno-restrict>)
  target_compile_definitions(
    ${target}
    PRIVATE VELOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELOR_BINARY_DIR="${CMAKE_BINARY_DIR}"
            VELOR_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests" VELOR_PYTHON="${VELOR_PYTHON}")
  # gtest and gmock are parsed once for the whole tree (see velor_test_pch below), not per file.
  target_precompile_headers(${target} REUSE_FROM velor_test_pch)
  # Test files are compiled a few at a time in one translation unit (see VELOR_TEST_UNITY_BATCH).
  if(VELOR_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${VELOR_TEST_UNITY_BATCH})
    # Also covers files a folder adds to its test program later (target_sources).
    foreach(path IN LISTS VELOR_TEST_UNITY_ALONE)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${path} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600 ${lock})
endfunction()

# velor_add_fuzz_target(<name> SOURCE <file> CORPUS <folder> [DEPS <libs...>]):
# a libFuzzer target. Under g++ it builds as a program that replays every file of its corpus
# folder, run by ctest; with VELOR_FUZZ (clang) it is a real fuzzer.
function(velor_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(VELOR_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 600)
  endif()
endfunction()

# Outside libraries, found once for every folder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
find_package(ZLIB REQUIRED)
