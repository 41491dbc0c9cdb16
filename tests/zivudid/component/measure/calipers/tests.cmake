# The calipers on a small headless screen: the drawer framework's chain, the
# line ruler's marks and values, the factory's codes and the cursors.
hal_test(test_calipers DIR zivudid/component/measure/calipers LIBS hal_calipers hal_measmodel hal_simulator hal_arch hal_kernel hal_commontool hal_file)
