# What the preset stores need of the body marks and comments so far: their
# preset stores (shared and per exam mode) and the comment preset proxy.
hal_library(hal_annotation DIRS zivudid/component/patient/annotation DEPS hal_presetframework hal_simulator hal_kernel)
