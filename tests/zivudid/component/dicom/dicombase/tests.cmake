# The DICOM library's tests run on the POSIX platform implementation; the
# DCMTK and dicom3tools programs they compare with come from scripts/packages.txt.
hal_test(test_dicombase DIR zivudid/component/dicom/dicombase LIBS hal_dicombase hal_dicomapp LABELS dicom)
