# Imaging views. So far: the cine play-parameter table, told of every
# back-end display table that changes so that a replayed cine shows it, and
# the parameter views' group and value rows.
hal_library(hal_imgviews DIRS zivudid/component/imaging/views DEPS hal_simulator hal_commontool hal_kernel hal_arch)
