# Display, frame device, graph objects and drawing. The window presenter
# uses SDL2; frames are saved as PNG through libpng.
find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
hal_library(hal_simulator DIRS zivudid/framework/simulator DEPS hal_kernel hal_commontool hal_file hal_pal SDL2::SDL2 PNG::PNG)
