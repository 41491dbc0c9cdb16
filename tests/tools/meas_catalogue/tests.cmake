# meas_catalogue loads every key of the shipped catalogue table as the
# program does; a Python reader of the table checks what it shows.
if(TARGET meas_catalogue)
  add_test(NAME MeasCatalogue.LoadsEveryRecordOfTheShippedTable
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/meas_catalogue_check.py
                   $<TARGET_FILE:meas_catalogue> ${CMAKE_SOURCE_DIR}/data/measure/catalogue.tsv)
  set_tests_properties(MeasCatalogue.LoadsEveryRecordOfTheShippedTable PROPERTIES TIMEOUT 300)
endif()
