# The DICOM library's network side, checked against DCMTK's tools as peers.
hal_test(test_dicomnet DIR zivudid/component/dicom/dcmnet LIBS hal_dicombase hal_dicomapp LABELS dicom)
