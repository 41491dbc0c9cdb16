# The imaging tree's top: the probe slots and the imaging root object with
# its start-up, freeze and switches, on the simulated probe; the probe
# interface manager on stored probes of each kind.
hal_test(test_ultrasys DIR zivudid/application/UltraSys LIBS hal_ultrasys hal_probesim hal_probedata_writer LABELS imaging)
# Two record types of the anatomical M lines share a name in the views and the
# image model; this test reads the views, its neighbours the image records.
hal_compile_alone(test_ultrasys MarkLinesTest.cpp)
