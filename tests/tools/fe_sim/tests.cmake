# fe_sim on the probe data store the build writes: the ordered transfers of
# every step (one whole register image per outermost batch) and the
# parameter dump of the last step, read back from its code page, against
# golden files.
set(_fe_golden ${CMAKE_SOURCE_DIR}/tests/tools/fe_sim)
set(_fe_out ${CMAKE_BINARY_DIR}/fe_sim_out)
file(MAKE_DIRECTORY ${_fe_out})
add_test(NAME FeSim.WriteLog
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:fe_sim>
                 "-DARGS=${CMAKE_BINARY_DIR}/root|${_fe_out}/parainfo.txt"
                 -DGOLDEN=${_fe_golden}/writelog.txt -DOUT=${_fe_out}/writelog.txt
                 -P ${CMAKE_SOURCE_DIR}/tests/tools/RunAndCompare.cmake)
set_tests_properties(FeSim.WriteLog PROPERTIES FIXTURES_SETUP fe_sim_dump)
add_test(NAME FeSim.Dump
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=iconv "-DARGS=-f|GBK|-t|UTF-8|${_fe_out}/parainfo.txt"
                 -DGOLDEN=${_fe_golden}/parainfo.txt -DOUT=${_fe_out}/parainfo_utf8.txt
                 -P ${CMAKE_SOURCE_DIR}/tests/tools/RunAndCompare.cmake)
set_tests_properties(FeSim.Dump PROPERTIES FIXTURES_REQUIRED fe_sim_dump)
