# The soft-key bar, the layers of the main view and the touch panels on the widget
# tests' headless desktop, the image touch pad against the real imaging parameters.
hal_test(test_gui DIR zivudid/application/Gui LIBS hal_gui hal_para hal_widgets hal_commontool hal_arch hal_graphics hal_file)
target_sources(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
