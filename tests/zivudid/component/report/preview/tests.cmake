# The print preview on the widget tests' headless desktop, and in an SDL
# window under Xvfb.
hal_test(test_report_preview DIR zivudid/component/report/preview
         LIBS hal_report_print hal_widgets hal_commontool hal_arch hal_graphics LABELS report)
if(TARGET test_report_preview)
  target_sources(test_report_preview PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
  target_include_directories(test_report_preview PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
endif()
