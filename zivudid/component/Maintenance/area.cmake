# Maintenance services; for now the registry of static data files and the
# running-time statistics' start of the run.
hal_library(hal_maintenance DIRS zivudid/component/Maintenance DEPS hal_updateframe hal_kernel hal_commontool hal_file)
