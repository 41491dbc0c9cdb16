# The optional ECG module: its control with the frames, the reply matching
# and the monitor thread on the module's line, the communication buffer of
# its data records, the physiological-module monitor that reports the
# module's plug state, and the simulated module (in the program and on a
# pseudo-terminal).
hal_library(hal_ecgctrl DIRS zivudid/application/UltraSys/SysCtrl/EcgCtrl
            DEPS hal_sysctrl hal_preset hal_powerboard hal_periapp_driver hal_periserial hal_updateframe hal_widgets hal_arch hal_kernel hal_pal)
