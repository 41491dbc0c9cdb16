# The time-line algorithms: spectral lines checked against FFTW and numpy,
# the PW stages and gap filler, the M and anatomical M line processing
# (the trace sampled from B frames in cines of the test's own); the PW sound of the
# simulated vessel checked with numpy (through the shipped probes' lowest
# wall filter).
hal_test(test_timelinealgm DIR zivudid/application/UltraSys/Image/Algm LIBS hal_timeline_algm hal_probesim hal_probedata_writer)
