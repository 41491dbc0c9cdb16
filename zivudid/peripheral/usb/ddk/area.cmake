# The sector path to the mass-storage probes' removable drives. So far only
# what the probes need of it: drive references, a block device with sector
# reads and writes, and the list of removable drives, over a drive source
# that the host installs (none here: no such drive is found).
hal_library(hal_usbddk DIRS zivudid/peripheral/usb/ddk DEPS hal_pal)
