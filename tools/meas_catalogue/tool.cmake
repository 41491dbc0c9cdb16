# Loads the built-in measurement catalogue the way the program does and
# prints its counts and the definitions of the keys it is given.
add_executable(meas_catalogue ${CMAKE_SOURCE_DIR}/tools/meas_catalogue/meas_catalogue.cpp)
target_include_directories(meas_catalogue PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(meas_catalogue PRIVATE ${HAL_WARNINGS})
target_link_libraries(meas_catalogue PRIVATE hal_measpresets hal_measmodel)
