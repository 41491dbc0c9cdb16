# Cine review (partitions, players, linked playback, the sync table), the
# system's own image and cine file layout, and the background save
# controller in its least form.
hal_library(hal_imgcine DIRS zivudid/component/imaging/cine DEPS hal_imgmodel hal_volumeimaging hal_para hal_sysctrl hal_imgcore hal_commonui hal_annotation hal_shellbase hal_arch hal_commontool hal_file hal_kernel)
