# The DICOM settings pages inside the Setup screen on the widget tests'
# headless desktop, with the DICOM manager and DCMTK's tools as peers.
hal_test(test_dicomsettings DIR zivudid/component/dicom/settings
  LIBS hal_dicomapp hal_dicombase hal_preset hal_imgviews hal_widgets hal_commontool hal_arch hal_graphics hal_file
  LABELS dicom)
target_sources(test_dicomsettings PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_dicomsettings PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets
  ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application/preset/setup)
