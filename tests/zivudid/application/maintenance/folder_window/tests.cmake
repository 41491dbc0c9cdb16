# A file manager for the maintenance tests: it shows one window on the X
# display, naming its process as the owner, and goes as a file manager does
# when that window is closed (or stays, or leaves the window to a child).
add_executable(folder_window ${CMAKE_CURRENT_LIST_DIR}/folder_window.cpp)
target_compile_options(folder_window PRIVATE ${HAL_WARNINGS})
target_link_libraries(folder_window PRIVATE X11::X11)
