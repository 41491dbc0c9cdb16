# The measurement preset dialog opened on the widget tests' Setup screen
# over a real preset tree on a temporary drive root.
hal_test(test_measpresetdlg DIR zivudid/application/preset/application/meas
  LIBS hal_measpresetdlg hal_preset hal_imgviews hal_widgets hal_commontool hal_arch hal_graphics hal_file)
target_sources(test_measpresetdlg PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_measpresetdlg PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets
  ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application/preset/setup)
