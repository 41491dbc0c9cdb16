# The optical-disc subsystem. So far: the disc burn manager with a simulated
# disc writer that writes each job into the recorder drive's folder.
hal_library(hal_opticaldisc DIRS zivudid/peripheral/OpticalDiscFunc DEPS hal_file hal_pal hal_kernel)
