# What the preset stores need of the report presets so far: report template
# records and the services that write a template list to a file and read it.
hal_library(hal_reportpresets DIRS zivudid/component/report/presets DEPS hal_presetframework hal_measmodel hal_commontool hal_file)
