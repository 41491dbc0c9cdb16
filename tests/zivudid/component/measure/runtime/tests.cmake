# The measurement runtime without the application: the manager's chain and
# states, the run-time tree over the built-in definitions and its refusals.
hal_test(test_measruntime DIR zivudid/component/measure/runtime LIBS hal_measruntime hal_measure hal_measmodel hal_kernel hal_commontool hal_arch)
