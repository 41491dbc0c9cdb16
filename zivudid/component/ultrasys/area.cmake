# The imaging engine core: imaging threads and requests, the cine device,
# shared imaging parameters, the interfaces through which the engine reaches
# the device, the packet parser, the image tool and the file layer; the
# back-end image parameters' table slots that the colour and gray maps are
# handed to, and the wide-view parameters; the probe link's state (what
# needs the imaging tree above is asked of the host it installs) and the
# front-end register image that the probes and the front end share.
hal_library(hal_imgcore DIRS zivudid/component/ultrasys/src/algorithm DEPS hal_pal hal_kernel hal_file)
