# The measurement runtime without the application: the manager's chain and
# states, the run-time tree over the built-in definitions and its refusals,
# and the dialogs its links open on the widget tests' headless desktop.
hal_test(test_measruntime DIR zivudid/component/measure/runtime
  LIBS hal_measruntime hal_measure hal_measmodel hal_widgets hal_graphics hal_kernel hal_commontool hal_arch)
target_sources(test_measruntime PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_measruntime PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
