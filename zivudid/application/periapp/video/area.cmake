# The video playback program's link: its shared view and two named
# semaphores, the program started and ended, its messages as mails.
hal_library(hal_perivideo DIRS zivudid/application/periapp/video DEPS hal_arch hal_kernel hal_file hal_pal)
