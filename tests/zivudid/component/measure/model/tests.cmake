# The measurement model: catalogue, pool and manager, ids, qualifiers,
# gestation dates and the gestational-age calculator, checked against Python.
hal_test(test_measmodel DIR zivudid/component/measure/model LIBS hal_measmodel hal_kernel hal_commontool)
