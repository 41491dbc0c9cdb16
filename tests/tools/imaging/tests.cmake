# The imaging engine headless on the simulated probe, and the Python reader
# of its raw package dumps (two seconds, so a loaded machine still dumps
# both kinds of package).
set(_dump ${CMAKE_BINARY_DIR}/imaging_sim_dump)
add_test(NAME ImagingSim.FiveSecondsOfBThenFreezeAndStop COMMAND imaging_sim --mode b --seconds 5)
add_test(NAME ImagingSim.DroppedPackageIsCountedAndReported COMMAND imaging_sim --mode pw --seconds 1 --drop 1)
add_test(NAME ImagingSim.ClearDump COMMAND ${CMAKE_COMMAND} -E rm -rf ${_dump})
add_test(NAME ImagingSim.DumpsPackages COMMAND imaging_sim --mode bc --seconds 2 --dump --root ${_dump})
add_test(NAME ImagingSim.DumpReadsBack
         COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/imaging_packages.py ${_dump}/E/dump --require B --require C)
set_tests_properties(ImagingSim.FiveSecondsOfBThenFreezeAndStop ImagingSim.DroppedPackageIsCountedAndReported
                     ImagingSim.DumpsPackages PROPERTIES PASS_REGULAR_EXPRESSION "imaging_sim: ok" TIMEOUT 120)
set_tests_properties(ImagingSim.ClearDump PROPERTIES FIXTURES_SETUP imaging_dump_clean)
set_tests_properties(ImagingSim.DumpsPackages PROPERTIES FIXTURES_REQUIRED imaging_dump_clean FIXTURES_SETUP imaging_dump)
set_tests_properties(ImagingSim.DumpReadsBack PROPERTIES FIXTURES_REQUIRED imaging_dump)
# The wide view: the probe slides while the frames are stitched; numpy
# checks the panorama, the step and view 0 (/usr/bin/python3 has numpy).
set(_wide ${CMAKE_BINARY_DIR}/imaging_sim_wide)
add_test(NAME ImagingSim.WideViewSweepsAndRenders
         COMMAND imaging_sim --mode wide --seconds 1 --out ${_wide})
add_test(NAME ImagingSim.WideViewMatchesTheNumpyModel
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/tools/imaging_wide.py ${_wide})
set_tests_properties(ImagingSim.WideViewSweepsAndRenders PROPERTIES PASS_REGULAR_EXPRESSION "imaging_sim: ok" TIMEOUT 120
                     FIXTURES_SETUP imaging_wide)
set_tests_properties(ImagingSim.WideViewMatchesTheNumpyModel PROPERTIES FIXTURES_REQUIRED imaging_wide)
