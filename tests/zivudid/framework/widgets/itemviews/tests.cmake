hal_test(test_itemviews DIR zivudid/framework/widgets/itemviews LIBS hal_widgets hal_sysctrl hal_commontool hal_arch hal_graphics)
# The headless desktop of the controls' tests serves these as well.
target_sources(test_itemviews PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_itemviews PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
