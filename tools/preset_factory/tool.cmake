# The factory preset set: a tool of ours builds the preset tree with its
# defaults in a staging drive tree and packs it; the result replaces the
# program's preset folder in the drive tree, so the next start installs it.
add_executable(make_factory_presets ${CMAKE_SOURCE_DIR}/tools/preset_factory/make_factory_presets.cpp)
target_include_directories(make_factory_presets PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(make_factory_presets PRIVATE ${HAL_WARNINGS})
target_link_libraries(make_factory_presets PRIVATE hal_preset hal_imgviews)

set(hal_preset_stage ${CMAKE_BINARY_DIR}/presetstage)
set(hal_preset_out ${CMAKE_BINARY_DIR}/root/C/T7/app/Preset)
add_custom_command(
  OUTPUT ${HAL_TREE_STAMPS}/factory_presets.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${hal_preset_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${hal_preset_stage}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:make_factory_presets> ${hal_preset_stage}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${hal_preset_out}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${hal_preset_stage}/C/T7/app/Preset ${hal_preset_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HAL_TREE_STAMPS}
  COMMAND ${CMAKE_COMMAND} -E touch ${HAL_TREE_STAMPS}/factory_presets.stamp
  DEPENDS make_factory_presets
  COMMENT "Building the factory preset set"
  VERBATIM)
hal_drive_tree_data(halcyra_presets ${HAL_TREE_STAMPS}/factory_presets.stamp)

# An exam-mode file exported on another scanner, whose user definitions hold
# the first ids of their kinds: the exam configuration road loads it.
add_executable(make_exam_mode_file ${CMAKE_SOURCE_DIR}/tools/preset_factory/make_exam_mode_file.cpp)
target_include_directories(make_exam_mode_file PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(make_exam_mode_file PRIVATE ${HAL_WARNINGS})
target_link_libraries(make_exam_mode_file PRIVATE hal_preset hal_imgviews)
