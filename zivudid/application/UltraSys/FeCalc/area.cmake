# The front-end parameter calculator: parameter batches with their deferred
# update list, and the scan-stop bracket around a reconfiguration.
hal_library(hal_fecalc DIRS zivudid/application/UltraSys/FeCalc
            DEPS hal_sysctrl hal_ecgctrl hal_fectrl hal_fekernels hal_periapp_driver hal_probedata hal_imgcore hal_file hal_kernel hal_pal)
