# The application's imaging side: package processors, parser, dump and
# image tool on the test's thread; and the whole receiving path from the
# simulated probe to the 2-D thread (label "imaging", also under
# ThreadSanitizer).
hal_test(test_packageproc DIR zivudid/application/UltraSys/Image/proc LIBS hal_ultrasys_image)
hal_test(test_frameproc DIR zivudid/application/UltraSys/Image/preproc LIBS hal_ultrasys_image)
hal_test(test_bcframes DIR zivudid/application/UltraSys/Image/bcframes LIBS hal_ultrasys_image)
hal_test(test_imagingpipeline DIR zivudid/application/UltraSys/Image/pipeline LIBS hal_ultrasys_image hal_probesim LABELS imaging)
# Scan conversion and colour overlay, the B pictures checked against
# OpenCV's remap on the same fans.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
hal_test(test_scanconvert DIR zivudid/application/UltraSys/Image/postproc LIBS hal_ultrasys_image)
target_include_directories(test_scanconvert SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(test_scanconvert PRIVATE opencv_core opencv_imgproc)
# The live picture of each generated probe on the image area, against its
# golden picture and the phantom's geometry. Three files, but each case scans
# live for seconds: in one run it was the test run's last, alone for minutes.
hal_test(test_livepicture DIR zivudid/application/UltraSys/Image/live
         LIBS hal_ultrasys hal_ultrasys_image hal_probesim hal_imgmarks hal_imgviews hal_measure hal_widgets hal_commontool hal_arch
              hal_graphics LABELS imaging
         SHARDS 4)
add_dependencies(test_livepicture halcyra_probe_data)
# The time-line screens draw the views on the widget tests' headless desktop.
target_sources(test_livepicture PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_livepicture PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
