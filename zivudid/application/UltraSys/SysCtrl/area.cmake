# The imaging system control's front-end parameter record and the notices
# the front-end computation sends to the post-parameter transmitter and the
# scan-state receiver; the scan-conversion and compounding tables of the
# image areas; the transmit high voltage on the power board.
hal_library(hal_sysctrl DIRS zivudid/application/UltraSys/SysCtrl DEPS hal_powerboard hal_sound hal_imgcore hal_probedata hal_arch hal_kernel hal_fekernels hal_file)
# The beam tables keep every rounding as written.
target_compile_options(hal_sysctrl PRIVATE -ffp-contract=off)
