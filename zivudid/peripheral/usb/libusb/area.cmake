# The USB link of the vendor-request probes: one transport interface with a
# libusb-0.1 implementation for a real probe (the simulated probe stands
# behind the same interface), and the controller adapter the probes call.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUSB01 REQUIRED IMPORTED_TARGET libusb)
hal_library(hal_usb DIRS zivudid/peripheral/usb/libusb DEPS hal_pal PkgConfig::LIBUSB01)
