# The printer job monitor's texts and its worker against a spooler of the
# test's own.
hal_test(test_periprint DIR zivudid/application/periapp/print LIBS hal_periprint LABELS print)
