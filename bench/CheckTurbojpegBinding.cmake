# Fails unless the program's tjCompress2 reference binds to libjpeg-turbo.
# Every symbol is bound at start (LD_BIND_NOW), so listing the benchmarks is
# enough to see where the loader resolves it.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=bindings LD_BIND_NOW=1 ${PROGRAM} --benchmark_list_tests
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --benchmark_list_tests exited with ${rc}")
endif()
string(REGEX MATCHALL "binding file [^\n]*`tjCompress2'" lines "${log}")
set(from_program "")
foreach(line IN LISTS lines)
  get_filename_component(prog_name ${PROGRAM} NAME)
  if(line MATCHES "binding file [^ ]*${prog_name} ")
    set(from_program "${line}")
  endif()
endforeach()
if(from_program STREQUAL "")
  message(FATAL_ERROR "no binding of tjCompress2 from ${PROGRAM} was logged")
endif()
if(NOT from_program MATCHES " to [^ ]*libturbojpeg\\.so")
  message(FATAL_ERROR "tjCompress2 binds elsewhere: ${from_program}")
endif()
message(STATUS "${from_program}")
