hal_test(test_dicomapp DIR zivudid/component/dicom/dicomapp LIBS hal_dicomapp hal_dicombase LABELS dicom)
# Printing a send runs the test-only print peer (built with the DICOM library's tests).
find_package(DCMTK CONFIG QUIET)
if(DCMTK_FOUND)
  add_dependencies(test_dicomapp print_peer)
  target_compile_definitions(test_dicomapp PRIVATE HAL_PRINT_PEER="$<TARGET_FILE:print_peer>")
endif()
