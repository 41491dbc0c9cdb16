# What the preset stores need of the body marks and comments so far: their
# preset stores (shared and per exam mode) and the comment preset proxy; and
# what the touch screen needs: the body-mark pictures, the probe marker and
# the body-mark control's face.
hal_library(hal_annotation DIRS zivudid/component/patient/annotation DEPS hal_presetframework hal_widgets hal_simulator hal_kernel)
