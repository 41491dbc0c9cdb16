# The growth curves: the chart widget on a headless screen, the dialog's
# handler over a fixture exam, the dialog's frames and what its commit
# gives the printed report.
hal_test(test_report_growth DIR zivudid/application/report/growth LIBS hal_report LABELS report)
if(TARGET test_report_growth)
  target_sources(test_report_growth PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
  target_include_directories(test_report_growth PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
endif()
