# Imaging views. So far: the cine play-parameter table, told of every
# back-end display table that changes so that a replayed cine shows it, and
# the parameter views' group and value rows, the views and widgets that
# follow imaging changes, and the image side's change observer.
hal_library(hal_imgviews DIRS zivudid/component/imaging/views DEPS hal_widgets hal_sysctrl hal_simulator hal_commontool hal_kernel)
