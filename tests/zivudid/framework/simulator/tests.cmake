hal_test(test_simulator DIR zivudid/framework/simulator LIBS hal_simulator hal_arch)
