# imaging_sim: runs the imaging engine headless against the simulated probe
# (scan, freeze, stop, and checks of what arrived), dumps raw packages, and
# writes the fuzz targets' seed corpora.
add_executable(imaging_sim ${CMAKE_SOURCE_DIR}/tools/imaging_sim/ImagingSimMain.cpp)
target_include_directories(imaging_sim PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(imaging_sim PRIVATE ${HAL_WARNINGS})
target_link_libraries(imaging_sim PRIVATE hal_ultrasys_image hal_probesim)
