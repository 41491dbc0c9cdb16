# The simulated probe: its phantom and its side of the probe protocol.
hal_test(test_probesim DIR zivudid/peripheral/usb/simprobe LIBS hal_probesim)
