# The front end's numeric kernels: geometry, focusing and channel delays;
# gains, filters and transmit pulses. Every rounding reaches the hardware,
# so no multiply-add is fused.
hal_library(hal_fekernels DIRS zivudid/application/UltraSys/FeKernel)
target_compile_options(hal_fekernels PRIVATE -ffp-contract=off)
