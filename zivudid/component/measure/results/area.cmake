# The result window over the imaging screen: its view with the placements
# per image layout, the window with its group panels and rows; and what the
# report screens are handed: the report page of an exam and its value texts.
hal_library(hal_measresults DIRS zivudid/component/measure/results
            DEPS hal_measruntime hal_measure hal_measpresets hal_measmodel hal_widgets hal_simulator hal_kernel hal_commontool hal_arch
                 hal_reportpresets hal_measwizard)
