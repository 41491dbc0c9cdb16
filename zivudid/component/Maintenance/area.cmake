# Maintenance services; for now the registry of static data files.
hal_library(hal_maintenance DIRS zivudid/component/Maintenance DEPS hal_updateframe hal_file)
