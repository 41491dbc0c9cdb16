# The USB probes: the probe objects of both families, the probe device that
# knows every plugged probe, and the probe manager with its status thread;
# the time stamps of the time-line records the probes deliver.
hal_library(hal_usbprobe DIRS zivudid/application/periapp/usbprobe
            DEPS hal_usb hal_usbddk hal_imgcore hal_imagingpresets hal_arch hal_kernel hal_file hal_pal)
