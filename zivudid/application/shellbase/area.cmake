# Services of the application shell that areas below it use: the identity
# header of the own image files, the lookup of devices by interface class,
# and number values of INI files.
hal_library(hal_shellbase DIRS zivudid/application/shellbase DEPS hal_arch hal_file hal_commontool hal_kernel hal_pal)
