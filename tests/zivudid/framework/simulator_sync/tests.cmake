# The simulator layer's synchronisation tools on their own test program, so
# that the ThreadSanitizer run (label "platform") can run them by themselves.
hal_test(test_simulator_sync DIR zivudid/framework/simulator_sync LIBS hal_simulator LABELS platform)
