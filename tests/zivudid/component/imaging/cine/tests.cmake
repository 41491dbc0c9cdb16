# Cine review: partitions over the facade's frozen ranges, players, linked
# playback and the sync table; the own image and cine files against an
# independent reader.
hal_test(test_imgcine DIR zivudid/component/imaging/cine LIBS hal_imgcine hal_file)
