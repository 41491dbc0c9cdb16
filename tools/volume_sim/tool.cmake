# volume_sim: a 3D or 4D capture from the simulated mechanical volume probe
# through the package parser, the volume collector, the active-volume thread
# and the ray-caster; writes the four ports of every volume as PNG.
add_executable(volume_sim ${CMAKE_SOURCE_DIR}/tools/volume_sim/VolumeSimMain.cpp)
target_include_directories(volume_sim PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(volume_sim PRIVATE ${HAL_WARNINGS})
target_link_libraries(volume_sim PRIVATE hal_volumeimaging hal_ultrasys_image hal_probesim hal_simulator)
