# The imaging engine core: its data structures on one thread (the wide
# view's pictures against committed PNGs, hence the simulator's PNG
# writer), and its threads (label "imaging", also run under ThreadSanitizer).
hal_test(test_imgcore DIR zivudid/component/ultrasys/core LIBS hal_imgcore hal_simulator)
hal_test(test_imgthreads DIR zivudid/component/ultrasys/threads LIBS hal_imgcore LABELS imaging)
# The image and cine saver: part files, the merge and reading the merged
# file back (also with an independent reader).
hal_test(test_imgsaver DIR zivudid/component/ultrasys/saver LIBS hal_imgcore hal_imgcine)
