hal_test(test_patient DIR zivudid/component/patient/manager LIBS hal_patient LABELS patient)
