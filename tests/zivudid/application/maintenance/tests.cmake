# "About" in the Setup tree opens the system information dialog, on the Setup
# screen of the widget tests' headless desktop.
# Few files but long cases: two shards, started early rather than last.
hal_test(test_maintscreens DIR zivudid/application/maintenance LIBS hal_application SHARDS 2)
target_sources(test_maintscreens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_maintscreens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application/preset/setup)
# The remote desktop's viewer that operates the program is the VNC
# library's own client.
find_library(VNCCLIENT_LIBRARY vncclient REQUIRED)
target_link_libraries(test_maintscreens PRIVATE ${VNCCLIENT_LIBRARY})
# The folder-window cases start the stand-in file manager.
add_dependencies(test_maintscreens folder_window)
target_compile_definitions(test_maintscreens PRIVATE HAL_FOLDER_WINDOW="$<TARGET_FILE:folder_window>")
# It draws its windows with Xlib, whose macros (Status, None) would reach
# its unity group-mates.
hal_compile_alone(test_maintscreens ComputerFolderTest.cpp)
