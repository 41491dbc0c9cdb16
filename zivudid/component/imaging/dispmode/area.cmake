# The display modes: the context, its resource of images and cine, the tree
# of mode states with the single, dual and quad B displays built out, and
# the coordinate converter every overlay on an image draws and picks through.
hal_library(hal_dispmode DIRS zivudid/component/imaging/dispmode
            DEPS hal_imgcine hal_imgmodel hal_widgets hal_volumeimaging hal_para hal_fecalc hal_sysctrl hal_imgcore hal_simulator hal_arch hal_commontool hal_kernel)
