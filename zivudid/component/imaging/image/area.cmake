# The image model. So far the owner of the back-end image controllers (with
# the front-end holders it makes) and the biopsy guide controller, in their
# least form.
hal_library(hal_imgmodel DIRS zivudid/component/imaging/image DEPS hal_para hal_kernel)
