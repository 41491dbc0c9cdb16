# The patient key and the registration dialog with its application pages, run
# modally on the widget tests' headless desktop.
hal_test(test_patientscreens DIR zivudid/application/patient LIBS hal_application)
target_sources(test_patientscreens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_patientscreens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
