# The rendered volume image: its parameter mails reach the engine, once per
# burst; the trackball's quick and settled renders on a fake clock.
hal_test(test_volumescreens DIR zivudid/component/VolumeAlgorithm/screens LIBS hal_volumescreens)
