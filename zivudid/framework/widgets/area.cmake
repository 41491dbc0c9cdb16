hal_library(hal_widgets DIRS zivudid/framework/widgets DEPS hal_commontasks hal_commonpictures hal_graphics hal_arch hal_simulator hal_kernel hal_commontool hal_file)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_widgets HButton.cpp HCheckBox.cpp HImeBar.cpp HScrollBar.cpp HStockDialogs.cpp)
