# Build helpers shared by every area.

set(HAL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(HALCYRA_SANITIZE)
  set(_san "-fsanitize=${HALCYRA_SANITIZE}")
  if(HALCYRA_SANITIZE MATCHES "undefined")
    string(APPEND _san ";-fno-sanitize-recover=undefined")
  endif()
  add_compile_options(${_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${HALCYRA_SANITIZE})
endif()

if(HALCYRA_FUZZ)
  # Coverage for the fuzzers reaches into every library they link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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
    add_library(${name} STATIC ${srcs})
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

function(hal_optional_tools)
  file(GLOB frags CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/tool.cmake)
  foreach(f IN LISTS frags)
    include(${f})
  endforeach()
endfunction()

# hal_test(name DIR folder LIBS target... [LABELS label...])
# One GoogleTest program per test folder, every .cpp in it.
function(hal_test name)
  cmake_parse_arguments(A "" "DIR" "LIBS;LABELS" ${ARGN})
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
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${HAL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} hal_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    HALCYRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" HALCYRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(props)
  if(A_LABELS)
    set(props PROPERTIES LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
endfunction()
