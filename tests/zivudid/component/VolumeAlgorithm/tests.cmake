# The ray-caster and the resampler: pictures checked against numpy on the
# same grid, cuts and their undo, slices resampled from known geometry.
hal_test(test_volumealgm DIR zivudid/component/VolumeAlgorithm LIBS hal_volumealgm hal_simulator)
