# The log strategies against a temporary drive root: rotation by count and
# by day, the oldest record taken back out of one file, the owner's kinds.
hal_test(test_perilog DIR zivudid/peripheral/log LIBS hal_perilog)
