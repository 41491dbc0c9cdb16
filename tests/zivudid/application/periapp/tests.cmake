# The USB probes on one thread against the simulated probe, and the probe
# link with its status thread and the board device's register path (label
# "imaging", also run under ThreadSanitizer).
hal_test(test_usbprobe DIR zivudid/application/periapp/usbprobe LIBS hal_usbprobe hal_probesim)
hal_test(test_probelink DIR zivudid/application/periapp/link LIBS hal_periapp_driver hal_probesim LABELS imaging)
# The video recorder's command and reply tables.
hal_test(test_periserial DIR zivudid/application/periapp/serial LIBS hal_periserial)
