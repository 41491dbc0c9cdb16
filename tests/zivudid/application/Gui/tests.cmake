# The layers of the main view on the widget tests' headless desktop.
hal_test(test_gui DIR zivudid/application/Gui LIBS hal_application LABELS application)
if(TARGET test_gui)
  target_sources(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
  target_include_directories(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
endif()
