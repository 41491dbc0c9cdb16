hal_library(hal_simulator DIRS zivudid/framework/simulator DEPS hal_kernel hal_commontool)
