# The imaging object tree's top: its root mail handler, the imaging root
# object that builds the controllers and owns the frozen/live state, and the
# probe slots with the probe parameter.
hal_library(hal_ultrasys DIRS zivudid/application/UltraSys
            DEPS hal_ecgctrl hal_para hal_volumeimaging hal_volumescreens hal_fecalc hal_sysctrl hal_probedata hal_usbprobe hal_periapp_driver hal_imgmarks hal_imgviews hal_dispmode hal_imgmodel
                 hal_imgcine hal_imgcore hal_preset hal_arch hal_commontool hal_kernel hal_pal hal_feconsole)
