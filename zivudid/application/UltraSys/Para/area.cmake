# The imaging parameters: values kept in their limits and changed by mails,
# the graph that recalculates what depends on a change, and the controller
# that turns front-end changes into one batch each.
hal_library(hal_para DIRS zivudid/application/UltraSys/Para DEPS hal_ultrasys_image hal_periapp_driver hal_fecalc hal_sysctrl hal_preset hal_imgcore hal_volumeimaging hal_arch hal_commontool hal_kernel)
