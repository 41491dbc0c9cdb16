# Board devices: the backbone board's register path (its PCI face through an
# installed board driver, none on this host), the probe face that routes
# control registers to the current probe, the DSP board's register file
# (simulated on this host) and the multi-function board's keyboard serial
# line, a tty here; the video printer, which prints the screen's video
# output through a print service or pulses the board's trigger line.
hal_library(hal_periapp_driver DIRS zivudid/application/periapp/driver DEPS hal_usbprobe hal_imgcore hal_media hal_periserial hal_shellbase hal_pal)
