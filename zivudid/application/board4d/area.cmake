# The 4D board's serial port: its line (power through the DSP board, port 11
# of the port manager) and the port application that turns received bytes
# into frames, and the simulated board behind it where no board is
# configured. The 4D board's firmware update drives both.
hal_library(hal_board4d DIRS zivudid/application/board4d DEPS hal_periserial hal_periapp_driver hal_updateframe hal_file hal_kernel)
