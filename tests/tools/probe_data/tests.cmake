# pod_tool on the probe data store the build writes: the probes, patterns and
# mode states it lists, and the blocks (with their MD5 sums) that loading a
# probe's set gives, against golden files.
set(_pod_golden ${CMAKE_SOURCE_DIR}/tests/tools/probe_data)
set(_pod_out ${CMAKE_BINARY_DIR}/pod_tool_out)
file(MAKE_DIRECTORY ${_pod_out})
function(hal_pod_tool_test name)
  string(REPLACE ";" "|" args "${ARGN}")
  add_test(NAME PodTool.${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:pod_tool> "-DARGS=${args}"
                   -DGOLDEN=${_pod_golden}/${name}.txt -DOUT=${_pod_out}/${name}.txt
                   -P ${CMAKE_SOURCE_DIR}/tests/tools/RunAndCompare.cmake)
endfunction()
hal_pod_tool_test(list list ${CMAKE_BINARY_DIR}/root)
hal_pod_tool_test(load_5_0_1 load ${CMAKE_BINARY_DIR}/root 5 0 1)
hal_pod_tool_test(load_33_1_0 load ${CMAKE_BINARY_DIR}/root 33 1 0)
hal_pod_tool_test(load_115_7_0 load ${CMAKE_BINARY_DIR}/root 115 7 0)
hal_pod_tool_test(load_140_0_0 load ${CMAKE_BINARY_DIR}/root 140 0 0)
