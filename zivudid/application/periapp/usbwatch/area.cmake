# Device comings and goings: the host's device monitor (udev) turned into
# the program's device-change mails, and the record they carry.
hal_library(hal_usbwatch DIRS zivudid/application/periapp/usbwatch DEPS hal_shellbase hal_arch hal_opticaldisc hal_kernel hal_pal)
find_library(HAL_UDEV_LIBRARY udev REQUIRED)
target_link_libraries(hal_usbwatch PUBLIC ${HAL_UDEV_LIBRARY})
