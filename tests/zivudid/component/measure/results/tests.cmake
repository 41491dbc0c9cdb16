# The result window, its panels and rows and the result view on the widget
# tests' headless desktop; placements through the real position store.
hal_test(test_measresults DIR zivudid/component/measure/results
         LIBS hal_measresults hal_measwizard hal_measruntime hal_measure hal_measpresets hal_presetframework hal_widgets hal_commontool hal_arch hal_graphics hal_file)
target_sources(test_measresults PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_measresults PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
