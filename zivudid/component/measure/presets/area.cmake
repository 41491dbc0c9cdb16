# What the preset stores need of the measurement side so far: the measurement
# preset stores of the preset tree, the export-mode stores of an exam-mode
# transfer, and the process-wide holders of the measurement interfaces.
hal_library(hal_measpresets DIRS zivudid/component/measure/presets DEPS hal_measmodel hal_presetframework hal_reportpresets hal_maintenance hal_file hal_kernel hal_commontool)
