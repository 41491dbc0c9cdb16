# The manual's key table is the input capture's (tools/manual/make_manual.py
# makes it and the program's shipped help text), and the operations page
# describes every option the program's --help lists.
add_test(NAME Manual.KeyTableAndHelpTextMatchTheirGenerator
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/manual/make_manual.py --check)
add_test(NAME Manual.OperationsPageDescribesEveryOption
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/manual/check_options.py $<TARGET_FILE:halcyra>
                 ${CMAKE_SOURCE_DIR}/docs/operations.md)
