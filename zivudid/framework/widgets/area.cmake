hal_library(hal_widgets DIRS zivudid/framework/widgets DEPS hal_kernel hal_commontool hal_arch hal_simulator hal_graphics)
