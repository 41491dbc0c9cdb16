# The imaging screen's views that follow imaging changes.
hal_test(test_imgviews DIR zivudid/component/imaging/views LIBS hal_imgviews LABELS imaging)
