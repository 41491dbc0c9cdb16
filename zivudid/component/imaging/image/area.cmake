# The image model. So far the owner of the back-end image controllers (with
# the front-end holders it makes), the biopsy guide controller in its least
# form, and the image-parameter records that images keep and files store.
hal_library(hal_imgmodel DIRS zivudid/component/imaging/image DEPS hal_imagingpresets hal_para hal_fecalc hal_probedata hal_sysctrl hal_imgcore hal_annotation hal_file hal_simulator hal_kernel)
