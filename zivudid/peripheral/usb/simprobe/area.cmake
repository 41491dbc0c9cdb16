# The simulated probe: a seeded, clock-driven stand-in for a vendor-request
# probe behind the USB transport interface, scanning a phantom.
hal_library(hal_probesim DIRS zivudid/peripheral/usb/simprobe DEPS hal_usb hal_pal)
