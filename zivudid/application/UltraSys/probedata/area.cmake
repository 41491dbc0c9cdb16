# Probe data as the preset stores see it: which probes have parameter data
# installed, their patterns, model names and biopsy brackets. The probe-data
# loader of the front end fills it; until then it holds what was registered.
hal_library(hal_probedata DIRS zivudid/application/UltraSys/probedata DEPS hal_kernel)
