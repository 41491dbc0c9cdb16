# The simulated probe: a seeded, clock-driven stand-in for a vendor-request
# probe behind the USB transport interface, scanning a phantom; and the
# simulated mechanical volume probe with its 3-D phantom; the stand-in drive
# of a mass-storage probe (an image with simulated firmware).
hal_library(hal_probesim DIRS zivudid/peripheral/usb/simprobe DEPS hal_usb hal_usbddk hal_volumealgm hal_pal)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_probesim HSimProbe.cpp)
