# The ECG module's control: its frames and checksums, the firmware block's
# pieces, replies matched to their requests, the data records, the module
# on a pseudo-terminal; the physiological-module monitor's notices.
hal_test(test_ecgctrl DIR zivudid/application/UltraSys/SysCtrl/EcgCtrl LIBS hal_ecgctrl)
