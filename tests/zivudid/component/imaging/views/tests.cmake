# The imaging screen's views that follow imaging changes, and the touch
# pages built from the imaging function library (on the widget tests'
# headless desktop).
hal_test(test_imgviews DIR zivudid/component/imaging/views LIBS hal_imgviews hal_widgets hal_commontool hal_arch hal_graphics
         LABELS imaging)
target_sources(test_imgviews PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_imgviews PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
# The angle chart asks the generated probe data which probe is transesophageal.
add_dependencies(test_imgviews halcyra_probe_data)
# The image model's and the views' anatomical M line records share a name;
# this test reads the time-line images' records.
hal_compile_alone(test_imgviews MarkFaceTest.cpp)
