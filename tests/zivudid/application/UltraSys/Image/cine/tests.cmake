# A frozen cine stepped frame by frame: the simulated probe scans, the
# freeze takes the cine, each step has the 2-D thread draw that frame.
hal_test(test_cinestep DIR zivudid/application/UltraSys/Image/cine LIBS hal_ultrasys hal_ultrasys_image hal_probesim hal_dispmode hal_imgcine
         LABELS imaging)
add_dependencies(test_cinestep halcyra_probe_data)
