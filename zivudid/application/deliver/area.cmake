# The deliver device panel: the manager that turns soft keys into device
# commands and device reports into settings, and its parameter view.
hal_library(hal_deliver DIRS zivudid/application/deliver
  DEPS hal_perikeyboard hal_periapp_driver hal_shellbase hal_imgviews hal_arch hal_simulator hal_commontool hal_kernel)
