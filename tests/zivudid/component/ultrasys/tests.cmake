# The imaging engine core: its data structures on one thread, and its
# threads (label "imaging", also run under ThreadSanitizer).
hal_test(test_imgcore DIR zivudid/component/ultrasys/core LIBS hal_imgcore)
hal_test(test_imgthreads DIR zivudid/component/ultrasys/threads LIBS hal_imgcore LABELS imaging)
