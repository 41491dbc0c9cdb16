# The engineering console: the test-script language and its commands, the
# command link against a Python client, and the data it exchanges.
hal_test(test_feconsole DIR zivudid/application/UltraSys/FeConsole LIBS hal_feconsole hal_probesim hal_probedata_writer LABELS imaging)
