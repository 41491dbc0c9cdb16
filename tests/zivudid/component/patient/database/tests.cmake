hal_test(test_database DIR zivudid/component/patient/database LIBS hal_database LABELS database)
