# fe_sim: the front-end computation against the simulated probe, printing
# the ordered write log of each step and writing the parameter dump.
add_executable(fe_sim ${CMAKE_SOURCE_DIR}/tools/fe_sim/FeSimMain.cpp)
target_include_directories(fe_sim PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(fe_sim PRIVATE ${HAL_WARNINGS})
target_link_libraries(fe_sim PRIVATE hal_fecalc hal_probesim hal_usbprobe)
