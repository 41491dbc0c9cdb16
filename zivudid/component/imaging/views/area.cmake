# Imaging views. So far: the cine play-parameter table, told of every
# back-end display table that changes so that a replayed cine shows it, the
# parameter views' group and value rows, the views and widgets that follow
# imaging changes, the image side's change observer, the function items of
# the system menu's rows, and the image layer's display-format layoutings
# with the view layout records and parameter-area descriptions they fill.
hal_library(hal_imgviews DIRS zivudid/component/imaging/views DEPS hal_volumeimaging hal_dispmode hal_imgmodel hal_probedata hal_imgcine hal_fecalc hal_sysctrl hal_imgcore hal_widgets hal_annotation hal_simulator hal_commontool hal_kernel hal_arch hal_preset)
