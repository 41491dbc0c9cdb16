# The patient manager: the current exam and its states, the files saved into
# an exam and their save strategies, with the parts of the patient archive
# they stand on. The database layer below it has a library of its own.
hal_library(hal_patient DIRS zivudid/component/patient
            DEPS hal_database hal_measure hal_imgcine hal_imgcore hal_widgets hal_simulator hal_ime hal_commonui hal_commonpictures hal_graphics hal_kernel hal_file hal_commontool hal_arch hal_dicombase hal_opticaldisc)
# File-local helpers of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(hal_patient HPatientFileAgent.cpp HPatientFileSaveStrategy.cpp HPatientManager.cpp)
