# The front-end calculator's deferred update list and its batch and
# scan-stop brackets, against the simulated probe.
hal_test(test_fecalc DIR zivudid/application/UltraSys/FeCalc LIBS hal_fecalc hal_probesim hal_probedata_writer LABELS imaging)
find_program(HAL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
target_compile_definitions(test_fecalc PRIVATE HALCYRA_PYTHON="${HAL_SYSTEM_PYTHON3}")
