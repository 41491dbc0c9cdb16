# Imaging screen views. So far: the cine play-parameter table, told of every
# back-end display table that changes so that a replayed cine shows it.
hal_library(hal_imgviews DIRS zivudid/component/imaging/views DEPS hal_kernel)
