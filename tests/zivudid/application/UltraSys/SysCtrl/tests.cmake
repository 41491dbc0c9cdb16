# Change values, change sets and their delivery, the chief controller's
# batches, routing and listener relay; the scan-conversion and compounding
# tables of the image areas and the control that decides when they are rebuilt;
# the scan sequences against the simulated probe that plays them.
hal_test(test_sysctrl DIR zivudid/application/UltraSys/SysCtrl LIBS hal_sysctrl hal_probesim hal_probedata_writer LABELS imaging)
