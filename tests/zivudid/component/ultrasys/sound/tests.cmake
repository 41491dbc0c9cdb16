# The sound ring and its devices (the null device on a fake clock, SDL's
# dummy driver), the mixer lines, WAVE files and the Zivudid sound output.
hal_test(test_sound DIR zivudid/component/ultrasys/sound LIBS hal_sound hal_sysctrl)
