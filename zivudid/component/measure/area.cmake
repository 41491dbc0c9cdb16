# Measurement model, runtime and database. For now the part the patient
# manager stands on: the exam's measurement database, the patient data it
# keeps and the obstetric dating of the current species; and the touch
# panel's measurement buttons with the definitions they start.
hal_library(hal_measure DIRS zivudid/component/measure
            DEPS hal_calipers hal_measmodel hal_measpresets hal_database hal_widgets hal_kernel hal_commontool hal_commonpictures hal_simulator hal_arch)
