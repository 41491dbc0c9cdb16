hal_test(test_filepanels DIR zivudid/framework/commontool/panels LIBS hal_commonui hal_commontool hal_widgets hal_arch hal_graphics)
# The headless desktop of the controls' tests serves these as well.
target_sources(test_filepanels PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_filepanels PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
