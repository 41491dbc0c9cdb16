# The image preset screens: the probe id map, the converters, the image
# preset store's records, and the panel on the Setup screen over a real
# preset tree on a temporary drive root.
hal_test(test_imgpreset DIR zivudid/application/preset/imgpreset
  LIBS hal_imgpreset hal_preset hal_imgviews hal_widgets hal_commontool hal_arch hal_graphics hal_file
  hal_probedata_writer hal_usbprobe)
target_sources(test_imgpreset PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_imgpreset PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets
  ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application/preset/setup)
