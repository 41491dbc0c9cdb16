hal_library(hal_widgets DIRS zivudid/framework/widgets DEPS hal_kernel hal_sysctrl hal_commontool hal_arch hal_simulator hal_graphics)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_widgets HButton.cpp HCheckBox.cpp HImeBar.cpp HScrollBar.cpp HStockDialogs.cpp)
