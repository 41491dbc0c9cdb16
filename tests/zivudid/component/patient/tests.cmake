hal_test(test_patient DIR zivudid/component/patient/manager LIBS hal_patient LABELS patient)
# The drive box runs on the widget tests' headless desktop.
target_sources(test_patient PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_patient PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
