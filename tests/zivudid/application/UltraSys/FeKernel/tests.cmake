# The front end's numeric kernels, against numpy and scipy where a reference
# exists (the system's python3 with python3-numpy and python3-scipy).
find_program(HAL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT HAL_SYSTEM_PYTHON3)
  set(HAL_SYSTEM_PYTHON3 python3)
endif()
# Few files but long cases: two shards, started early rather than last.
hal_test(test_fekernels DIR zivudid/application/UltraSys/FeKernel LIBS hal_fekernels SHARDS 2)
target_compile_definitions(test_fekernels PRIVATE HALCYRA_PYTHON="${HAL_SYSTEM_PYTHON3}")
