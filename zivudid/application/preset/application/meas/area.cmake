# The measurement preset screens of Setup: the "Measure Preset" dialog with
# its measure, caliper, report and parameter pages, and the processor of the
# measurement manager that opens it; the OB formula dialogs and exchange files.
hal_library(hal_measpresetdlg DIRS zivudid/application/preset/application/meas
  DEPS hal_measruntime hal_preset hal_imgcore hal_obtableedit hal_measpresets hal_measwizard hal_measmodel hal_widgets hal_arch hal_kernel hal_commontool
       hal_opticaldisc hal_file)
