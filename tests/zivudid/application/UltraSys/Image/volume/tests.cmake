# The 4D line acquisition: the simulated volume probe's packages through the
# package parser into the volume collector and the volume cine.
hal_test(test_volumecollect DIR zivudid/application/UltraSys/Image/volume LIBS hal_ultrasys_image hal_probesim hal_volumeimaging)
