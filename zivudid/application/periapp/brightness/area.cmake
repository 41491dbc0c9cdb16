# The display brightness device as the preset stores reach it.
hal_library(hal_brightness DIRS zivudid/application/periapp/brightness DEPS hal_kernel)
