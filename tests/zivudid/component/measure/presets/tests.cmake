# The measurement preset stores: the user-defined model through its preset
# files, read back by tests/tools/meas_psd_reader.py.
hal_test(test_measpresets DIR zivudid/component/measure/presets LIBS hal_measpresets hal_measmodel hal_presetframework hal_file hal_kernel hal_commontool)
