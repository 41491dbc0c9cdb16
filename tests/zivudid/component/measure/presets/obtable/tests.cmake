# The OB table editor's data: units, typed-GA filters, cells on the widget
# harness's desktop, the table checks and the export files (read back by
# tests/tools/ob_export_reader.py).
hal_test(test_obtableedit DIR zivudid/component/measure/presets/obtable LIBS hal_obtableedit hal_widgets hal_measpresets hal_measmodel hal_arch hal_graphics hal_commontool hal_file hal_kernel)
target_sources(test_obtableedit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_obtableedit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
