# The imaging engine core. So far: the back-end image parameters' table slots
# that the colour and gray maps are handed to, and the wide-view parameters.
hal_library(hal_imgcore DIRS zivudid/component/ultrasys/src/algorithm DEPS hal_pal hal_kernel hal_file)
