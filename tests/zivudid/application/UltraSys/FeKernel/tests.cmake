# The front end's numeric kernels, against numpy and scipy where a reference
# exists (the system's python3 with python3-numpy and python3-scipy).
find_program(HAL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT HAL_SYSTEM_PYTHON3)
  set(HAL_SYSTEM_PYTHON3 python3)
endif()
# One run: each case asks numpy and scipy once, so the program takes about a
# second and needs neither shards nor an early start.
hal_test(test_fekernels DIR zivudid/application/UltraSys/FeKernel LIBS hal_fekernels)
target_compile_definitions(test_fekernels PRIVATE HALCYRA_PYTHON="${HAL_SYSTEM_PYTHON3}")
