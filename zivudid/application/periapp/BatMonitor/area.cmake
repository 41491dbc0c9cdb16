# The power board: its byte protocol and frame cutter, the controller that
# sends its commands and waits for answers, the report intake, the board
# monitor with the battery icon and shut-down warnings, and the simulated
# board that answers on a pseudo-terminal where no board is connected.
hal_library(hal_powerboard DIRS zivudid/application/periapp/BatMonitor DEPS hal_periapp_driver hal_periserial hal_perilog hal_widgets hal_arch hal_kernel hal_pal)
