hal_test(test_report_print DIR zivudid/component/report/print LIBS hal_report_print LABELS report)
if(TARGET test_report_print AND TARGET hal_font_folder)
  add_dependencies(test_report_print hal_font_folder)
endif()
