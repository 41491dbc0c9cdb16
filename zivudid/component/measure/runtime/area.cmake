# The measurement runtime: the manager with its states and processors, the
# run-time tree of packages and studies, and the study menus.
hal_library(hal_measruntime DIRS zivudid/component/measure/runtime
            DEPS hal_measure hal_preset hal_measpresets hal_measmodel hal_widgets hal_arch hal_simulator hal_kernel hal_commontool)
