# Cine files and saving. So far the background save controller in its least
# form.
hal_library(hal_imgcine DIRS zivudid/component/imaging/cine DEPS hal_kernel)
