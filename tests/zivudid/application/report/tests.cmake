# The report screens in the whole program: the report keys, the preview,
# printing through the page device and the RTF export.
hal_test(test_report_screens DIR zivudid/application/report LIBS hal_application LABELS report)
if(TARGET test_report_screens)
  target_include_directories(test_report_screens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application)
  add_dependencies(test_report_screens hal_font_folder)
endif()
