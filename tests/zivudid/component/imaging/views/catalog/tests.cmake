# The imaging function catalogue and its converters: plain data and lookups,
# in a program of their own beside the views' widget tests; the steer
# texts on the simulated probes.
hal_test(test_funccatalog DIR zivudid/component/imaging/views/catalog LIBS hal_imgviews hal_probesim hal_probedata_writer LABELS imaging)
