# The report screens in the whole program: the report keys, the preview,
# printing through the page device and the RTF export.
# One file of long whole-program cases: two shards, started early, so that it
# does not end the test run alone.
hal_test(test_report_screens DIR zivudid/application/report LIBS hal_application LABELS report SHARDS 2)
if(TARGET test_report_screens)
  target_include_directories(test_report_screens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application)
  # The program folder as shipped: fonts, configuration and resource pack.
  foreach(shipped hal_font_folder halcyra_root halcyra_resources halcyra)
    if(TARGET ${shipped})
      add_dependencies(test_report_screens ${shipped})
    endif()
  endforeach()
endif()

# The killed report's child runs with its syncs slowed, so that a kill lands
# inside the writes of its OK.
if(TARGET test_report_screens)
  add_library(hal_slow_sync MODULE ${CMAKE_SOURCE_DIR}/tests/support/preload/SlowSync.cpp)
  target_compile_options(hal_slow_sync PRIVATE -fno-sanitize=all)
  target_link_options(hal_slow_sync PRIVATE -fno-sanitize=all)
  target_link_libraries(hal_slow_sync PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(test_report_screens hal_slow_sync)
  target_compile_definitions(test_report_screens PRIVATE HAL_SLOW_SYNC_LIBRARY="$<TARGET_FILE:hal_slow_sync>")
endif()
