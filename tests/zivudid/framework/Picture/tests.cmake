hal_test(test_picture DIR zivudid/framework/Picture LIBS hal_picture LABELS picture)
