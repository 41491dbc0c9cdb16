# Volume imaging: events, arguments, the active volume and its thread, the
# facade's batching, the data buffer and palette; the volume capture through
# volume_sim with its pictures measured by Python.
hal_test(test_volumeimaging DIR zivudid/component/VolumeImaging LIBS hal_volumeimaging hal_ultrasys_image hal_probesim)
add_dependencies(test_volumeimaging volume_sim)
target_compile_definitions(test_volumeimaging PRIVATE HAL_VOLUME_SIM="$<TARGET_FILE:volume_sim>")
