# The probe data store on packages and folders the tests write themselves.
hal_test(test_probedata DIR zivudid/application/UltraSys/probedata LIBS hal_probedata hal_probedata_writer)
