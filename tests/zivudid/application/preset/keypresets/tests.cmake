# The key presets: contexts and their tables, the installation facts from a
# network class folder, and the menu, soft-key and touch-pad layout store
# over a temporary drive root.
hal_test(test_keypresets DIR zivudid/application/preset/keypresets LIBS hal_preset hal_presetframework hal_file hal_kernel)
