# Change values, change sets and their delivery, the chief controller's
# batches, routing and listener relay; the scan-conversion and compounding
# tables of the image areas and the control that decides when they are rebuilt.
hal_test(test_sysctrl DIR zivudid/application/UltraSys/SysCtrl LIBS hal_sysctrl LABELS imaging)
