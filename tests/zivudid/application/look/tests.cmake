hal_test(test_look DIR zivudid/application/look LIBS hal_look)
