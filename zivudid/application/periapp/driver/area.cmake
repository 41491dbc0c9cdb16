# Board devices: the backbone board's register path (its PCI face through an
# installed board driver, none on this host) and the probe face that routes
# control registers to the current probe.
hal_library(hal_periapp_driver DIRS zivudid/application/periapp/driver DEPS hal_usbprobe hal_media hal_pal)
