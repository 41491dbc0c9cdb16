# Serial channels of the peripherals on this host: POSIX ttys (USB-serial
# bridges, built-in ports, pseudo-terminals for simulated devices), the port
# manager's slots and interrupt bindings, the protocol ports over them,
# and the USB-serial accessories (the foot switch and its pedal keys).
hal_library(hal_periserial DIRS zivudid/application/periapp/serial DEPS hal_perivideo hal_usbwatch hal_shellbase hal_arch hal_kernel hal_pal)
