hal_library(hal_gui DIRS zivudid/application/Gui DEPS hal_widgets hal_arch hal_simulator hal_kernel)
