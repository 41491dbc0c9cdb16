# Small preset stores of the application shell that other subsystems reach
# by mail: the temporary application data and the common probe-to-exam map.
hal_library(hal_appstores DIRS zivudid/application/appstores DEPS hal_presetframework hal_kernel)
