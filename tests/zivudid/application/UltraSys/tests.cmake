# The imaging tree's top: the probe slots and the imaging root object with
# its start-up, freeze and switches, on the simulated probe; the probe
# interface manager on stored probes of each kind.
hal_test(test_ultrasys DIR zivudid/application/UltraSys LIBS hal_ultrasys hal_probesim hal_probedata_writer LABELS imaging)
