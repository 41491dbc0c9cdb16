# The DICOM library's network side, checked against DCMTK's tools as peers.
hal_test(test_dicomnet DIR zivudid/component/dicom/dcmnet LIBS hal_dicombase hal_dicomapp LABELS dicom)

# MPPS peer: a test-only SCP on DCMTK's library, never linked into the product.
find_package(DCMTK CONFIG QUIET)
if(DCMTK_FOUND)
  add_executable(mpps_peer ${CMAKE_CURRENT_LIST_DIR}/../mpps_peer/mpps_peer.cpp)
  target_include_directories(mpps_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
  target_link_libraries(mpps_peer PRIVATE ${DCMTK_LIBRARIES})
  add_dependencies(test_dicomnet mpps_peer)
  target_compile_definitions(test_dicomnet PRIVATE HAL_MPPS_PEER="$<TARGET_FILE:mpps_peer>")
  # Print peer: a scripted printer for the answers a real one rarely gives.
  add_executable(print_peer ${CMAKE_CURRENT_LIST_DIR}/../print_peer/print_peer.cpp)
  target_include_directories(print_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
  target_link_libraries(print_peer PRIVATE ${DCMTK_LIBRARIES})
  add_dependencies(test_dicomnet print_peer)
  target_compile_definitions(test_dicomnet PRIVATE HAL_PRINT_PEER="$<TARGET_FILE:print_peer>")
endif()
