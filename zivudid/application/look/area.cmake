hal_library(hal_look DIRS zivudid/application/look DEPS hal_widgets hal_simulator)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_look HItemColorSet.cpp HMenuDelegates.cpp)
