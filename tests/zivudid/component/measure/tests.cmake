# The touch panel's measurement buttons on the widget tests' headless desktop.
hal_test(test_measure DIR zivudid/component/measure LIBS hal_measure hal_widgets hal_commontool hal_arch hal_graphics)
target_sources(test_measure PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_measure PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
