# The volume render engine of our own: slice records resampled to a voxel
# grid, a CPU ray-caster for the 3D port and the three sections, and the cut
# mask with its history.
hal_library(hal_volumealgm DIRS zivudid/component/VolumeAlgorithm DEPS hal_pal)
