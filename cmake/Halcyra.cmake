# Build helpers shared by every area.
#
# Unity build (HALCYRA_UNITY, on by default): the sources of a library or a
# test program are compiled a few at a time in one translation unit, the
# files of one folder together and never with another folder's. Headers,
# above all GoogleTest's, are then parsed and instantiated once per group
# instead of once per file, which is most of what the sanitizer build costs.
# A group is the sorted files of one folder, HALCYRA_UNITY_BATCH at a time.
#
# What breaks, and how to mend it: two files of one folder that define the
# same name in an anonymous namespace or as `static` (helpers, constants, test
# fixtures) no longer compile, and a `#define` or `using namespace` at file
# scope leaks into the files after it. Prefer giving the helper a name of its
# own, moving a shared one into a header, or #undef-ing a file's macro at its
# end. Where that is not worth it, name the file in hal_compile_alone()
# after the hal_library() or hal_test() that builds it:
#     hal_compile_alone(hal_dicombase DcmFoo.cpp)
# Configuring with -DHALCYRA_UNITY=OFF builds every file on its own, which
# also shows a file that forgot an include its group-mates happened to make.
# A file added to a folder can move its neighbours into other groups, so a
# clash can show up in files nobody touched: mend it the same way.
#
# Test runs: CTest runs a test program once, all its cases in one process,
# or in shards (GoogleTest's GTEST_SHARD_INDEX/GTEST_TOTAL_SHARDS), one per
# HALCYRA_TEST_SHARD_FILES test files, named program:0, program:1, ... A test
# that runs its own program again (a second instance, a child in a
# namespace) starts it through tests/support/RunProgram.h, which keeps the
# shard variables from the child, so that its --gtest_filter alone decides.

set(HAL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

option(HALCYRA_UNITY "Compile each folder's sources in groups (unity build)" ON)
set(HALCYRA_UNITY_BATCH 16 CACHE STRING "Most source files in one unity group")
set(HALCYRA_TEST_SHARD_FILES 4 CACHE STRING "Test files per CTest run of a test program")
# Options for the test programs' own sources (and their support library)
# alone, after the build type's. The GCC half of the test command builds the
# product as users run it, but its test code unoptimised: that code only
# drives the program, and GCC takes twice as long over it at -O2.
set(HALCYRA_TEST_CODE_OPTIONS "" CACHE STRING "Compile options for test sources only (e.g. -O0)")

# A fast linker when there is one: the sanitizer build links a few dozen
# large programs with debug information.
option(HALCYRA_FAST_LINKER "Link with mold (or lld) when installed" ON)
if(HALCYRA_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=mold" HAL_HAVE_MOLD)
  if(HAL_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  else()
    check_linker_flag(CXX "-fuse-ld=lld" HAL_HAVE_LLD)
    if(HAL_HAVE_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endif()

if(HALCYRA_SANITIZE)
  set(_san "-fsanitize=${HALCYRA_SANITIZE}")
  if(HALCYRA_SANITIZE MATCHES "undefined")
    string(APPEND _san ";-fno-sanitize-recover=undefined")
  endif()
  add_compile_options(${_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${HALCYRA_SANITIZE})
  # Each of the hundred-odd test programs links most of the libraries, and
  # unoptimised instrumented code is large: the build folder reached 19 GB
  # and filled a build machine's disk. Position-dependent programs carry no
  # relocation table for every address, the linker drops what nothing calls,
  # and the line tables are stored compressed (the sanitizers' symboliser
  # reads them so): a third less, with the same code and the same reports.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections LINKER:--compress-debug-sections=zlib
                   $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Shared libraries (HALCYRA_SHARED_LIBS, off by default; the sanitizer test
# build turns it on, scripts/test-steps.sh says why): each area's library is
# linked once, as a shared library, instead of into every test program that
# uses it. The programs, the build's own generators among them, find them in
# the build folder by the run path CMake writes into each; they stay
# position-dependent.
option(HALCYRA_SHARED_LIBS "Build each area's library as a shared library" OFF)
if(HALCYRA_SHARED_LIBS)
  # Everything that goes into a shared library must be position-independent,
  # the precompiled headers too, and a precompiled header only fits a compile
  # of the same code model: every file of the build is compiled so.
  add_compile_options(-fPIC)
endif()

if(HALCYRA_FUZZ)
  # Coverage for the fuzzers reaches into every library they link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Spreads a target's sources over unity groups: each folder's files, in
# sorted order, split evenly into groups of at most HALCYRA_UNITY_BATCH, so
# that a file added to one folder moves no file of another.
function(_hal_unity_groups target)
  if(NOT HALCYRA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a unity file every source is an included file, so GCC takes a test
  # fixture that holds a type of its file's anonymous namespace for a header
  # that leaks one; on their own such files are fine.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(srcs ${ARGN})
  list(SORT srcs)
  set(dirs)
  foreach(src IN LISTS srcs)
    get_filename_component(dir ${src} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${dir}" id)
    list(APPEND dirs ${id})
    list(APPEND files_${id} ${src})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(id IN LISTS dirs)
    list(LENGTH files_${id} n)
    math(EXPR groups "(${n} + ${HALCYRA_UNITY_BATCH} - 1) / ${HALCYRA_UNITY_BATCH}")
    set(i 0)
    foreach(src IN LISTS files_${id})
      math(EXPR g "${i} * ${groups} / ${n}")
      get_filename_component(dir ${src} DIRECTORY)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
      string(MAKE_C_IDENTIFIER "${rel}_${g}" group)
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${group})
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
endfunction()

# hal_compile_alone(target file...): the named sources of the target (file
# names, or paths ending in them) are compiled on their own, outside the
# unity groups. For the rare file that cannot share a translation unit.
function(hal_compile_alone target)
  get_target_property(srcs ${target} SOURCES)
  foreach(f IN LISTS ARGN)
    set(found FALSE)
    foreach(src IN LISTS srcs)
      string(LENGTH "${src}" ls)
      string(LENGTH "/${f}" lf)
      if(ls GREATER_EQUAL lf)
        math(EXPR at "${ls} - ${lf}")
        string(SUBSTRING "${src}" ${at} -1 tail)
        if(tail STREQUAL "/${f}")
          set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          set(found TRUE)
        endif()
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "hal_compile_alone: ${target} has no source ${f}")
    endif()
  endforeach()
endfunction()

# hal_library(name DIRS dir... [EXCLUDE file...] [DEPS target...])
# Sources are every .cpp/.c below the listed folders, so an area grows by
# adding files; an area without sources yet becomes an interface library.
function(hal_library name)
  cmake_parse_arguments(A "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  foreach(x IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${x}$")
  endforeach()
  # A subfolder with an area.cmake of its own is another area's library.
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE subareas CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*/area.cmake)
    foreach(a IN LISTS subareas)
      get_filename_component(adir ${a} DIRECTORY)
      list(FILTER srcs EXCLUDE REGEX "^${adir}/")
    endforeach()
  endforeach()
  if(srcs)
    if(HALCYRA_SHARED_LIBS)
      add_library(${name} SHARED ${srcs})
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    _hal_unity_groups(${name} ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${HAL_WARNINGS})
    if(A_DEPS)
      target_link_libraries(${name} PUBLIC ${A_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    if(A_DEPS)
      target_link_libraries(${name} INTERFACE ${A_DEPS})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY HAL_LIBRARIES ${name})
endfunction()

# Areas whose folders may not exist yet in a checkout; each is added when it
# has a CMake fragment of its own (area.cmake) naming its library.
function(hal_optional_areas)
  file(GLOB_RECURSE frags CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/zivudid/area.cmake
       ${CMAKE_SOURCE_DIR}/zivudid/*/area.cmake ${CMAKE_SOURCE_DIR}/zivudid/*/*/area.cmake
       ${CMAKE_SOURCE_DIR}/zivudid/*/*/*/area.cmake ${CMAKE_SOURCE_DIR}/graphics/area.cmake)
  foreach(f IN LISTS frags)
    include(${f})
  endforeach()
endfunction()

# hal_drive_tree_data(target OUTPUT)
# A generator's output laid into the drive tree: built with everything, after
# the tree is laid out, and before the program that reads it. A generator
# whose output has no one file to name marks it with a stamp in
# HAL_TREE_STAMPS, inside the tree: a tree deleted takes its stamps with it
# and is laid out again whole.
set(HAL_TREE_STAMPS ${CMAKE_BINARY_DIR}/root/.laid)
# Compiles a readable data file of the repository into a library as text:
# the generated source defines `function`, which gives the text, and
# `function`Size, its length; `delimiter` ends the raw literal and must not
# stand in the file.
function(hal_compile_in_text target file delimiter stem function)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the text that ends its literal")
  endif()
  file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
  set(out ${CMAKE_BINARY_DIR}/generated/${stem}.cpp)
  file(WRITE ${out}.new "// Made by the build from ${shown}.\n#include <cstddef>\n"
       "namespace {\nconst char kText[] = R\"${delimiter}(${text})${delimiter}\";\n}\n"
       "const char* ${function}();\nsize_t ${function}Size();\n"
       "const char* ${function}() { return kText; }\nsize_t ${function}Size() { return sizeof kText - 1; }\n")
  configure_file(${out}.new ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(hal_drive_tree_data target output)
  add_custom_target(${target} ALL DEPENDS ${output})
  add_dependencies(${target} halcyra_root)
  if(TARGET halcyra)
    add_dependencies(halcyra ${target})
  endif()
endfunction()

function(hal_optional_tools)
  file(GLOB frags CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/tool.cmake)
  foreach(f IN LISTS frags)
    include(${f})
  endforeach()
endfunction()

# hal_test(name DIR folder LIBS target... [LABELS label...] [SHARDS n])
# One GoogleTest program per test folder, every .cpp in it, run as one test.
# SHARDS splits a program of few files but long cases into n runs, each also
# reckoned a costly one, so that it is started early rather than left to run
# alone at the end.
function(hal_test name)
  cmake_parse_arguments(A "" "DIR;SHARDS" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  # A subfolder with a tests.cmake of its own is another test program.
  file(GLOB_RECURSE subtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*/tests.cmake)
  foreach(t IN LISTS subtests)
    get_filename_component(tdir ${t} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${tdir}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  _hal_unity_groups(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${HAL_WARNINGS} ${HALCYRA_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} hal_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # A source of the program itself, not of the support library, so that the
  # linker keeps it: nothing calls it.
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/everyprogram/NoHostScheduler.cpp)
  target_compile_definitions(${name} PRIVATE
    HALCYRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" HALCYRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(TARGET hal_test_pch)
    target_precompile_headers(${name} REUSE_FROM hal_test_pch)
  endif()
  # One test run per program, not per test case: under the sanitizers a
  # process start and the leak check at its end cost more than most cases.
  # Single cases run with `tests/<program> --gtest_filter=Suite.Case`.
  # A program of many test files is split into shards (GoogleTest's own
  # sharding, every case in exactly one shard) so that it does not hold one
  # processor while the other has run out of work; shards may run at the same
  # time, as the cases of one program always could.
  list(LENGTH srcs nfiles)
  math(EXPR shards "(${nfiles} + ${HALCYRA_TEST_SHARD_FILES} - 1) / ${HALCYRA_TEST_SHARD_FILES}")
  # CTest starts the costliest first when it has no timings of its own yet;
  # the number of test files is a fair guess at the cost.
  math(EXPR cost "(${nfiles} + ${shards} - 1) / ${shards}")
  if(A_SHARDS)
    set(shards ${A_SHARDS})
    math(EXPR cost "2 * ${HALCYRA_TEST_SHARD_FILES}")
  endif()
  set(tests)
  if(shards LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND tests ${name})
  else()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}:${i} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}:${i} PROPERTIES ENVIRONMENT "GTEST_SHARD_INDEX=${i};GTEST_TOTAL_SHARDS=${shards}")
      list(APPEND tests ${name}:${i})
    endforeach()
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT 900 COST ${cost})
  if(A_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# hal_hot_sources(file...): sources (paths from the top folder) whose loops
# carry the pictures: the simulated probe's echoes, scan conversion, frame
# processing and the screen. Most test cases push frames through them, and
# unoptimised they take a third of the test run's processor time, so the
# Debug build compiles them at -O2, each on its own; the sanitizers still
# instrument them. Other build types already optimise everything. A tool's
# library that the tests and the build's generators share is searched too
# when its fragment names it in the global property HAL_TOOL_LIBRARIES.
function(hal_hot_sources)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  get_property(libs GLOBAL PROPERTY HAL_LIBRARIES)
  get_property(tool_libs GLOBAL PROPERTY HAL_TOOL_LIBRARIES)
  list(APPEND libs ${tool_libs})
  foreach(f IN LISTS ARGN)
    set(path ${CMAKE_SOURCE_DIR}/${f})
    set(found FALSE)
    foreach(lib IN LISTS libs)
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(srcs ${lib} SOURCES)
      if(path IN_LIST srcs)
        # A header precompiled without optimisation does not fit an -O2 compile.
        set_source_files_properties(${path} TARGET_DIRECTORY ${lib} PROPERTIES
          SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS "-O2")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "hal_hot_sources: no library builds ${f}")
    endif()
  endforeach()
endfunction()

# hal_library_pch(): every library's sources, and any extra targets named,
# share one precompiled header of standard headers (cmake/LibPch.h), built
# once with the flags they share. Clang only, for the same reason as the test
# programs' one (tests/CMakeLists.txt): the GCC build is the program users
# run and compiles every file as written. A library built with floating-point
# options of its own keeps them for every line it compiles, so it parses the
# headers itself. Called after the libraries and hal_hot_sources().
option(HALCYRA_LIB_PCH "Libraries share one precompiled header (clang)" ON)
function(hal_library_pch)
  if(NOT HALCYRA_LIB_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_library(hal_lib_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/LibPch.cpp)
  target_compile_options(hal_lib_pch PRIVATE ${HAL_WARNINGS})
  target_precompile_headers(hal_lib_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/LibPch.h)
  get_property(libs GLOBAL PROPERTY HAL_LIBRARIES)
  foreach(lib IN LISTS libs ARGN)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(opts ${lib} COMPILE_OPTIONS)
    if(opts AND opts MATCHES "-ffp-contract")
      continue()
    endif()
    target_precompile_headers(${lib} REUSE_FROM hal_lib_pch)
  endforeach()
endfunction()
