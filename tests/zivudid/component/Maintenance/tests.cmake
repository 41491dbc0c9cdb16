# The running-time statistics' files at start-up and shut-down.
hal_test(test_maintenance DIR zivudid/component/Maintenance LIBS hal_maintenance hal_kernel)
