# The probe data store of the drive tree: a generator of ours writes the
# packages at build time under the default probe data folder; nothing it
# writes is committed. pod_tool lists the store and loads a probe's set.
add_library(hal_probedata_writer STATIC ${CMAKE_SOURCE_DIR}/tools/probe_data/ProbeDataWriter.cpp
            ${CMAKE_SOURCE_DIR}/tools/probe_data/ProbeDataContent.cpp)
target_include_directories(hal_probedata_writer PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(hal_probedata_writer PRIVATE ${HAL_WARNINGS})
# Its byte-by-byte content loops run at every build and in the front-end
# tests: among the sources hal_hot_sources() may optimise in the Debug build.
# Its float values are written as the plain product and sum, never fused,
# whatever the optimisation: the store is the same from every build (GCC's
# ISO mode does not fuse, and clang folds a fused constant at -O2 otherwise).
target_compile_options(hal_probedata_writer PRIVATE -ffp-contract=off)
set_property(GLOBAL APPEND PROPERTY HAL_TOOL_LIBRARIES hal_probedata_writer)

add_executable(make_probe_data ${CMAKE_SOURCE_DIR}/tools/probe_data/MakeProbeData.cpp)
target_compile_options(make_probe_data PRIVATE ${HAL_WARNINGS})
target_link_libraries(make_probe_data PRIVATE hal_probedata_writer hal_probedata)

add_executable(pod_tool ${CMAKE_SOURCE_DIR}/tools/probe_data/PodToolMain.cpp)
target_compile_options(pod_tool PRIVATE ${HAL_WARNINGS})
target_link_libraries(pod_tool PRIVATE hal_probedata)

set(hal_pod_stage ${CMAKE_BINARY_DIR}/podstage)
set(hal_pod_out ${CMAKE_BINARY_DIR}/root/C/T7/image/PID)
add_custom_command(
  OUTPUT ${HAL_TREE_STAMPS}/probe_data.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${hal_pod_stage}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:make_probe_data> ${hal_pod_stage}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${hal_pod_out}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${hal_pod_stage}/C/T7/image/PID ${hal_pod_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HAL_TREE_STAMPS}
  COMMAND ${CMAKE_COMMAND} -E touch ${HAL_TREE_STAMPS}/probe_data.stamp
  DEPENDS make_probe_data
  COMMENT "Writing the probe data store"
  VERBATIM)
hal_drive_tree_data(halcyra_probe_data ${HAL_TREE_STAMPS}/probe_data.stamp)
