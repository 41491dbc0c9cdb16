# The simulated probe: its phantom and its side of the probe protocol; the
# storage layer of the mass-storage probes over their stand-in drive.
hal_test(test_probesim DIR zivudid/peripheral/usb LIBS hal_probesim hal_usbddk)
