# The application's imaging side: package processors, parser, dump and
# image tool on the test's thread; and the whole receiving path from the
# simulated probe to the 2-D thread (label "imaging", also under
# ThreadSanitizer).
hal_test(test_packageproc DIR zivudid/application/UltraSys/Image/proc LIBS hal_ultrasys_image)
hal_test(test_frameproc DIR zivudid/application/UltraSys/Image/preproc LIBS hal_ultrasys_image)
hal_test(test_bcframes DIR zivudid/application/UltraSys/Image/bcframes LIBS hal_ultrasys_image)
hal_test(test_imagingpipeline DIR zivudid/application/UltraSys/Image/pipeline LIBS hal_ultrasys_image hal_probesim LABELS imaging)
