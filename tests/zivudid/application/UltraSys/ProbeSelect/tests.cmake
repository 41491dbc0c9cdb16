# The probe and exam dialog's columns, choices and closing, on the widget
# tests' headless desktop.
hal_test(test_probeselect DIR zivudid/application/UltraSys/ProbeSelect LIBS hal_ultrasys hal_widgets LABELS imaging)
if(TARGET test_probeselect)
  target_sources(test_probeselect PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
  target_include_directories(test_probeselect PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
endif()
