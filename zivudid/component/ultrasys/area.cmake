# The imaging engine core: imaging threads and requests, the cine device,
# shared imaging parameters, the interfaces through which the engine reaches
# the device, the packet parser, the image tool and the file layer.
hal_library(hal_imgcore DIRS zivudid/component/ultrasys/src/algorithm DEPS hal_pal hal_kernel hal_file)
