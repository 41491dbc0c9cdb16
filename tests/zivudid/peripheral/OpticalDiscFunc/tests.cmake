hal_test(test_opticaldisc DIR zivudid/peripheral/OpticalDiscFunc LIBS hal_opticaldisc)
