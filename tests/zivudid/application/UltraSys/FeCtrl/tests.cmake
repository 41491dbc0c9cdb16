# The front end's control registers on the simulated probe: what reaches the
# probe, in which order, and what the register image keeps.
hal_test(test_fectrl DIR zivudid/application/UltraSys/FeCtrl LIBS hal_fectrl hal_probesim LABELS imaging)
