# The parameters' operations, the dependency pass and the controller's
# batches against the front-end calculator on the simulated probe.
hal_test(test_para DIR zivudid/application/UltraSys/Para LIBS hal_para hal_probesim hal_probedata_writer LABELS imaging)
