# A frozen cine stepped frame by frame: the simulated probe scans, the
# freeze takes the cine, each step has the 2-D thread draw that frame.
# One file, but its cases scan live for seconds: two shards, started early,
# rather than one run that was left to end the test run alone.
hal_test(test_cinestep DIR zivudid/application/UltraSys/Image/cine LIBS hal_ultrasys hal_ultrasys_image hal_probesim hal_dispmode hal_imgcine
         LABELS imaging SHARDS 2)
add_dependencies(test_cinestep halcyra_probe_data)
