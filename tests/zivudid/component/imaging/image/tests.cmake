# The image objects: the common image's flags, freeze and preset save, and the
# B image's way from parameter values to engine settings and publications.
hal_test(test_imgmodel DIR zivudid/component/imaging/image LIBS hal_imgmodel LABELS imaging)
