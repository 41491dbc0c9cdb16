# The front end's control registers: the one object through which computed
# values reach the register image and the probe (bulk writes, the analog
# front-end chip's serial port, the run mode, the ECG module's power).
hal_library(hal_fectrl DIRS zivudid/application/UltraSys/FeCtrl DEPS hal_ecgctrl hal_periapp_driver hal_imgcore hal_pal)
