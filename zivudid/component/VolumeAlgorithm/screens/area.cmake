# The volume render screens: the rendered volume image with the parameters
# it owns (zoom, view direction and rotation, texture, render views, scene
# size) and the scene it hands to the volume facade.
hal_library(hal_volumescreens DIRS zivudid/component/VolumeAlgorithm/screens DEPS hal_volumeimaging hal_imgmodel hal_imgmarks hal_imgviews hal_dispmode hal_sysctrl hal_colormap hal_file hal_kernel hal_pal)
