# Serial channels of the peripherals on this host: POSIX ttys (USB-serial
# bridges, built-in ports, pseudo-terminals for simulated devices), the port
# manager's slots and interrupt bindings, and the protocol ports over them.
hal_library(hal_periserial DIRS zivudid/application/periapp/serial DEPS hal_shellbase hal_arch hal_kernel hal_pal)
