# The simulator layer's synchronisation tools on their own, so that the
# ThreadSanitizer run (label "platform") needs nothing of the display layer.
hal_test(test_simulator_sync DIR zivudid/framework/simulator_sync LIBS hal_pal LABELS platform)
if(TARGET test_simulator_sync)
  target_sources(test_simulator_sync PRIVATE ${CMAKE_SOURCE_DIR}/zivudid/framework/simulator/HLocks.cpp)
endif()
