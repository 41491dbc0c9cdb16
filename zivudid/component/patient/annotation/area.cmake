# Body marks and comments: the body-mark definitions, libraries and pools,
# the body-mark control, docks and layer, the comment board with its text
# cells and arrows, their records in image files, and the preset stores of
# both.
hal_library(hal_annotation DIRS zivudid/component/patient/annotation DEPS hal_presetframework hal_calipers hal_widgets hal_arch hal_simulator hal_kernel hal_file hal_commontool)
