hal_library(hal_gui DIRS zivudid/application/Gui
            DEPS hal_widgets hal_commonui hal_ime hal_look hal_shellbase hal_arch hal_simulator hal_kernel hal_commontool hal_file hal_imgviews hal_fecalc hal_sysctrl hal_imgcore hal_measure hal_measruntime hal_measresults
                 hal_annotation hal_patient hal_maintenance hal_preset hal_ultrasys)
