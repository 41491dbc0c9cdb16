# The Setup screen and its preset pages on the widget tests' headless desktop,
# over a real preset tree on a temporary drive root.
hal_test(test_setupscreens DIR zivudid/application/preset/setup
  LIBS hal_preset hal_imgviews hal_widgets hal_commontool hal_arch hal_graphics hal_file)
target_sources(test_setupscreens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_setupscreens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
