# The control panel's key device. So far: the auxiliary queue of the
# external device line that the deliver panel reads.
hal_library(hal_perikeyboard DIRS zivudid/application/periapp/keyboard DEPS hal_periapp_driver hal_kernel hal_pal)
