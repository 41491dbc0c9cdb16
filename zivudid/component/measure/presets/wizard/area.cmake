# The custom-measurement wizard's data: the name rules every wizard page
# uses and the user calculation's operands and formula.
hal_library(hal_measwizard DIRS zivudid/component/measure/presets/wizard DEPS hal_measmodel hal_reportpresets hal_arch hal_kernel hal_commontool)
