# Labelled "platform": the application pump is woken from other threads, so
# the ThreadSanitizer run takes these too.
hal_test(test_winenv DIR zivudid/os/WinEnv LIBS hal_winenv LABELS platform)
