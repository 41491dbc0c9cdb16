# The image preset screens: the image preset panel of the Setup screen with
# its pages, converters and the probe id map. Above the imaging parameters,
# whose value lists fill its boxes.
hal_library(hal_imgpreset DIRS zivudid/application/preset/imgpreset
  DEPS hal_preset hal_imgviews hal_colormap hal_para hal_fecalc hal_probedata hal_imagingpresets hal_imgcore hal_widgets hal_arch hal_commontool hal_kernel)
