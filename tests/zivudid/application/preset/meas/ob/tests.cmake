# The OB formula half of the measurement preset screens: the typed names'
# blank rules, the formula blocks and the exchange files, on the widget
# tests' headless desktop over a temporary drive root.
hal_test(test_obformula DIR zivudid/application/preset/meas/ob
  LIBS hal_measpresetdlg hal_preset hal_obtableedit hal_widgets hal_measpresets hal_measmodel hal_arch hal_graphics hal_commontool hal_file hal_kernel)
target_sources(test_obformula PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_obformula PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
