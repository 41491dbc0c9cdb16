hal_test(test_dicomapp DIR zivudid/component/dicom/dicomapp LIBS hal_dicomapp hal_dicombase LABELS dicom)
