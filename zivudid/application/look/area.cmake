hal_library(hal_look DIRS zivudid/application/look DEPS hal_widgets hal_simulator)
