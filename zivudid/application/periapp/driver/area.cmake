# Board devices. So far: the DSP board's register file (simulated on this
# host) and the multi-function board's keyboard serial line, a tty here.
hal_library(hal_periapp_driver DIRS zivudid/application/periapp/driver DEPS hal_periserial hal_shellbase hal_pal)
