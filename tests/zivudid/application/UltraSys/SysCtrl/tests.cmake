# Change values, change sets and their delivery, and the chief controller's
# batches, routing and listener relay.
hal_test(test_sysctrl DIR zivudid/application/UltraSys/SysCtrl LIBS hal_sysctrl LABELS imaging)
