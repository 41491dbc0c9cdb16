# The time-line algorithms: spectral lines checked against FFTW and numpy,
# the PW stages and gap filler, the M line processing.
hal_test(test_timelinealgm DIR zivudid/application/UltraSys/Image/Algm LIBS hal_timeline_algm)
