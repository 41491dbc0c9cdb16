# The storage layer of the mass-storage probes: its base types and byte
# arrays, the firmware's command blocks, the transport over the host's
# device node (positioned reads and writes, SCSI generic pass-through), the
# block device over a drive letter with the removable-drive list, and the
# FAT volume layout builder. The volume table says which host node or image
# stands behind a letter; a simulated drive brings its own transport.
hal_library(hal_usbddk DIRS zivudid/peripheral/usb/ddk DEPS hal_pal)
