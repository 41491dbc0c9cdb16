# The custom-measurement wizard's data over a pool of user items.
hal_test(test_measwizard DIR zivudid/component/measure/presets/wizard LIBS hal_measwizard hal_reportpresets hal_measmodel hal_arch hal_kernel hal_commontool)
