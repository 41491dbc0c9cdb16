# The accounts, the session manager with its login option, the login dialog
# and the system preset pane, over a temporary drive root.
# Few files but long cases: two shards, started early rather than last.
hal_test(test_accounts DIR zivudid/application/setup LIBS hal_application SHARDS 2)
target_sources(test_accounts PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_accounts PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets
                                                 ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/application/preset/setup)
