hal_test(test_application DIR zivudid/application LIBS hal_application)
