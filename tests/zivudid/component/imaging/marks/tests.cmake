# The cursors of the one-dimensional modes: the marking strategies, the mark
# controls' steps and the cursor values' limits.
hal_test(test_imgmarks DIR zivudid/component/imaging/marks LIBS hal_imgmarks LABELS imaging)
