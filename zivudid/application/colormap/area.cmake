# The colour spectra and gray maps of the display: data files read once, the
# palettes and tables built from them and handed to the back-end image
# parameters. The imaging control builds on this library.
hal_library(hal_colormap DIRS zivudid/application/colormap DEPS hal_imgcore hal_imgviews hal_file hal_kernel hal_pal)
