# More shards than its files would give: GoogleTest deals the cases out in
# turn, and with twelve shards one drew four of the longest live-imaging
# cases and ran three times as long as the others, the last of both halves'
# runs. Two dozen spread them; each shard is started among the first.
hal_test(test_application DIR zivudid/application LIBS hal_application SHARDS 24)
# The skin test reads the pack and the drive tree the build lays out.
if(TARGET halcyra_resources)
  add_dependencies(test_application halcyra_resources halcyra_root)
endif()
# The program tests start the program itself; whole-application tests with
# imaging geometry read the generated probe data.
add_dependencies(test_application halcyra halcyra_probe_data)
# A program test packs the resources with its own key.
if(TARGET balepress)
  add_dependencies(test_application balepress)
  target_compile_definitions(test_application PRIVATE BALEPRESS_PATH="$<TARGET_FILE:balepress>")
endif()
# On their own: the unity batches of the other program tests stay as they
# were (the scale knob's test and the patient road's share a key constant's
# name).
hal_compile_alone(test_application VolumeKeyLiveTest.cpp VolumeRenderDisplayTest.cpp ScaleKeyLiveTest.cpp)
