# The front-end calculator's deferred update list and its batch and
# scan-stop brackets, against the simulated probe.
hal_test(test_fecalc DIR zivudid/application/UltraSys/FeCalc LIBS hal_fecalc hal_probesim hal_probedata_writer LABELS imaging)
