# The preset Setup pages and dialogs on the widget tests' headless desktop,
# over a preset tree on a temporary drive root.
hal_test(test_presetpages DIR zivudid/application/preset/pages
  LIBS hal_preset hal_widgets hal_commontool hal_arch hal_graphics hal_file)
target_sources(test_presetpages PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_presetpages PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
