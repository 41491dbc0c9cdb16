# The program's outer shell on the host: application object, main window,
# the precise periodic timer and the logical-drive scan.
find_package(SDL2 REQUIRED)
hal_library(hal_winenv DIRS zivudid/os/WinEnv DEPS hal_simulator hal_kernel hal_file hal_pal SDL2::SDL2)
