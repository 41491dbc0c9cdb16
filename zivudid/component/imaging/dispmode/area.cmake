# The display modes. So far the display-mode context with its one single-B
# mode and its frozen state.
hal_library(hal_dispmode DIRS zivudid/component/imaging/dispmode DEPS hal_sysctrl hal_kernel)
