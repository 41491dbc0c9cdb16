# The application's side of the imaging engine: the package processors and
# the packet parser, the device implementation, the frame source that reads
# the probe, the read thread's pre-processor with the least pre-processing
# the engine needs so far, the image tool and the image factory; the
# start-up probe's block set and front end.
hal_library(hal_ultrasys_image DIRS zivudid/application/UltraSys/Image
            DEPS hal_timeline_algm hal_fecalc hal_preset hal_sysctrl hal_probedata hal_imgcore hal_periapp_driver hal_usbprobe hal_media hal_usb hal_simulator hal_arch hal_file hal_kernel hal_pal)
