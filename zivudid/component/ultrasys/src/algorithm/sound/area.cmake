# The sound of the imaging engine: the looping device ring with its play and
# write cursors (an SDL audio device, or a null device that plays by the
# clock and can keep what it played), the WAVE file reader and writer, and
# the mixer lines.
find_package(SDL2 REQUIRED)
hal_library(hal_sound DIRS zivudid/component/ultrasys/src/algorithm/sound
            DEPS hal_file hal_kernel hal_pal SDL2::SDL2)
