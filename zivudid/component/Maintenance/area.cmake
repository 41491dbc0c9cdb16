# Maintenance services: the static data and version items, and the
# running-time statistics with the last start they recorded.
hal_library(hal_maintenance DIRS zivudid/component/Maintenance DEPS hal_updateframe hal_kernel hal_commontool hal_file)
