# What the preset stores need of the image model so far: the image preset
# store of an exam mode and the biopsy bracket types built from probe data.
hal_library(hal_imagingpresets DIRS zivudid/component/imaging/presets DEPS hal_presetframework hal_probedata)
