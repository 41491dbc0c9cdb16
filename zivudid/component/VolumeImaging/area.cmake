# Volume imaging: the scene model and its events, the typed render
# arguments, the render engine adapter over our ray-caster, the active volume
# on its own thread, the volume data buffer and palette, the current volume
# data and the facade through which the program drives it all.
hal_library(hal_volumeimaging DIRS zivudid/component/VolumeImaging DEPS hal_volumealgm hal_imgcore hal_simulator hal_kernel hal_file hal_pal)
