# Power saving: the board's power modes with the operations each mode runs,
# and the power-save controller that dims the scanner down after the preset
# idle time and wakes it on the first input.
hal_library(hal_powersave DIRS zivudid/application/periapp/powersave DEPS hal_preset hal_imgcore hal_powerboard hal_periapp_driver hal_brightness hal_widgets hal_simulator hal_arch hal_kernel hal_pal)
