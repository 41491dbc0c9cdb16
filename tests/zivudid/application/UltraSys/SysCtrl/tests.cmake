# The scan-conversion and compounding tables of the image areas and the
# control that decides when they are rebuilt.
hal_test(test_dsccoef DIR zivudid/application/UltraSys/SysCtrl LIBS hal_sysctrl)
