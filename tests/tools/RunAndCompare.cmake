# Runs a program (PROGRAM with the |-separated ARGS, since a ; does not
# survive the test command line) and compares what it
# prints with a golden file; a difference fails and shows both.
#   cmake -DPROGRAM=... -DARGS=a|b -DGOLDEN=file -DOUT=file -P RunAndCompare.cmake
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  file(READ ${OUT} got)
  message(FATAL_ERROR "${OUT} differs from ${GOLDEN}:\n${got}")
endif()
