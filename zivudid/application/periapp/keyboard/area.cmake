# The control panel: its device and key thread, the physical key port with
# the slider latch (and the external device line's auxiliary queue), the
# panel's protocol port and the simulated panel the program runs on when no
# panel is attached.
hal_library(hal_perikeyboard DIRS zivudid/application/periapp/keyboard
            DEPS hal_periapp_driver hal_periserial hal_shellbase hal_arch hal_simulator hal_kernel hal_pal hal_updateframe)
