# The worksheet engine over a scripted provider and handler: pagination,
# rows and cells, and edits written back, on the widget tests' desktop.
hal_test(test_worksheet DIR zivudid/component/report/worksheet
         LIBS hal_worksheet hal_reporttemplate hal_widgets hal_commontool hal_arch hal_graphics LABELS report)
if(TARGET test_worksheet)
  target_sources(test_worksheet PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
  target_include_directories(test_worksheet PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
endif()
