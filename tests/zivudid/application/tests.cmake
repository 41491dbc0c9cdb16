# More shards than its files would give: GoogleTest deals the cases out in
# turn, and with twelve shards one drew four of the longest live-imaging
# cases and ran three times as long as the others, the last of both halves'
# runs. Two dozen spread them; each shard is started among the first.
set(hal_app_shards 24)
hal_test(test_application DIR zivudid/application LIBS hal_application SHARDS ${hal_app_shards})
# The rendered volume is compared with its committed frames, and the
# simulated volume probe sweeps on the wall clock: beside a loaded machine's
# other runs its sections came out otherwise than alone, so those cases run
# on their own, with nothing else beside them.
set(hal_serial_app_cases "VolumeRenderDisplay.*")
# These need a process of their own, not a machine of their own. The saved
# cine's road to DICOM storage got no send task after some other cases of
# its shard (alone it does; the cause is not found yet), and the cine's clip
# sent to the USB folder, which replays the cine the same way, cannot be
# written after an earlier program of its process saved into every group:
# both run here, as does the cine sent as a DICOM file, which replays it so
# too. The volume preview's values wait for a B scan of the same probe,
# which did not come within its minute after the annotation or Zivudid
# measurement cases of a shard: it runs here too. The save keys that send a
# cine on (to DICOM storage, to network storage as a clip, to the stick as
# a clip) replay or export it the same way, and run here as well. They ran
# with the volume cases on their own until those were found to be the only
# ones the load disturbs: alone they left the second processor idle for a
# minute and a half at the end of each half of the test command.
set(hal_cine_app_cases
    "DicomRoad.ASavedCineReachesDicomStorageAsTheProgramShowsIt:SendTo.ASavedCineGoesToTheUsbFolderAsAnAviClip:SendTo.AStillAndACineGoToTheUsbFolderAsDicomFilesWithTheArchivesUids:VolumePreviewValues.*:DicomRoad.TheDicomKeysSaveIntoTheExamAndSendOnlyThatFileOrSayThereIsNoServer:SendTo.TheCineKeyPutsTheFrozenCineOnTheStickAsAnAviClip:SendTo.TheNetworkStorageKeysSaveIntoTheExamAndCopyThatFileToTheDefaultShare")
# The disc in the recorder left E: a recorder for the rest of its process
# (the drive table outlived the program), so that a USB folder mounted after
# it in the same shard took F:, and the list colours the first program built
# stayed for the later ones (the Send To target list lost its frame). A
# program's end now gives every letter back and each start builds its list
# colours: its process runs the disc case and then that Send To case, the
# order that failed, to keep it so. The shards leave both out: that Send To
# case ran a second time in one of them.
set(hal_own_app_case "OpenersTest.ADiscInTheRecorderIsBrowsedInTheFileManager")
set(hal_after_disc_case "SendTo.TheStripSendsItsChosenStillsToTheUsbFolderAsJpegPictures")
# Entering Setup with Ctrl+G leaves a later program of the same process with
# another look of the worklist's list header (its golden frame differs):
# the DICOM Setup road runs in a process of its own.
# The image preset roads (the kept pages' too) and the file manager's roads
# (Manage Settings enters Setup, the USB stick's manager shows its own lists)
# leave the same kind of trace: the dual and quad frames, and the worklist's
# frame, of a later case in their shards differed after them, so they run in
# that process too, as does the query/retrieve server's road through Setup,
# and the menu preset road (its bar frames are of live B after Setup), and the
# exam configuration road (it enters Setup and mounts a USB stick), and the
# network storage page's browse on a file server of the test's own.
set(hal_setup_road_case
    "DicomSetupRoad.*:ImagePresetStart.*:ImagePresetKept.*:ImagePresetOnScreen.*:FileManagerRoadTest.*:ManageSettingsOnDisc.*:BodyMarkSetupRoad.*:QRSetupRoad.*:MenuPresetRoad.*:ExamConfigRoad.*:SendTo.BrowseOnTheNetworkStoragePageWalksAFileServersShareToAAndB")
# The log's export to a USB stick leaves a later program of its process
# another USB folder: the Send To dialog's frame of the strip's stills then
# differed (alone, and after the other cases of its shard, it matches): the
# export runs in a process of its own.
set(hal_export_log_case "MaintenanceKeys.ExportLogCopiesTheLogTreeToTheUsbStick")
# The System Preset road compares list headers with its frames after Setup
# was entered, so it too starts from a fresh process.
set(hal_system_preset_case "SystemPresetRoad.*")
# The measurement preset road's frames are of a program that starts first
# in its process: it runs in a process of its own too.
set(hal_meas_preset_road_case "MeasPresetRoad.*")
# The help manual's road compares the browser's frames after Setup was
# entered (and the browser opens over Setup), so it has a process of its own.
set(hal_help_manual_road_case "HelpManualRoad.*")
math(EXPR hal_last_shard "${hal_app_shards} - 1")
foreach(i RANGE ${hal_last_shard})
  set_property(TEST test_application:${i} APPEND PROPERTY ENVIRONMENT
               "GTEST_FILTER=-${hal_serial_app_cases}:${hal_cine_app_cases}:${hal_own_app_case}:${hal_after_disc_case}:${hal_setup_road_case}:${hal_system_preset_case}:${hal_meas_preset_road_case}:${hal_export_log_case}:${hal_help_manual_road_case}")
endforeach()
add_test(NAME test_application:serial COMMAND test_application --gtest_filter=${hal_serial_app_cases}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(test_application:serial PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)
add_test(NAME test_application:cine COMMAND test_application --gtest_filter=${hal_cine_app_cases}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME test_application:disc COMMAND test_application --gtest_filter=${hal_own_app_case}:${hal_after_disc_case}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME test_application:setup COMMAND test_application --gtest_filter=${hal_setup_road_case}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME test_application:system_preset COMMAND test_application --gtest_filter=${hal_system_preset_case}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME test_application:measpreset COMMAND test_application --gtest_filter=${hal_meas_preset_road_case}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME test_application:exportlog COMMAND test_application --gtest_filter=${hal_export_log_case}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME test_application:help_manual COMMAND test_application --gtest_filter=${hal_help_manual_road_case}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# The processes of their own start with the shards, the costliest first:
# without a cost they came last and ran while the other processor had
# nothing left to do.
set_tests_properties(test_application:cine test_application:disc test_application:setup test_application:system_preset
                     test_application:measpreset test_application:exportlog test_application:help_manual
                     PROPERTIES COST 8 TIMEOUT 900)
# The skin test reads the pack and the drive tree the build lays out.
if(TARGET halcyra_resources)
  add_dependencies(test_application halcyra_resources halcyra_root)
endif()
# The program tests start the program itself; whole-application tests with
# imaging geometry read the generated probe data.
add_dependencies(test_application halcyra halcyra_probe_data)
# The exam configuration road loads an exam-mode file another scanner wrote.
add_dependencies(test_application make_exam_mode_file)
target_compile_definitions(test_application PRIVATE EXAM_MODE_FILE_TOOL="$<TARGET_FILE:make_exam_mode_file>")
# The video key's cases start the stand-in playback program.
add_dependencies(test_application video_player_standin)
target_compile_definitions(test_application PRIVATE VIDEO_STANDIN="$<TARGET_FILE:video_player_standin>")
# A program test packs the resources with its own key.
if(TARGET balepress)
  add_dependencies(test_application balepress)
  target_compile_definitions(test_application PRIVATE BALEPRESS_PATH="$<TARGET_FILE:balepress>")
endif()
# On their own: the unity batches of the other program tests stay as they
# were (the scale knob's test and the patient road's share a key constant's
# name).
hal_compile_alone(test_application VolumeKeyLiveTest.cpp VolumeRenderDisplayTest.cpp ScaleKeyLiveTest.cpp)
# The MPPS and DICOM print roads run the test-only MPPS and print peers
# (built with the DICOM library's tests).
find_package(DCMTK CONFIG QUIET)
if(DCMTK_FOUND)
  add_dependencies(test_application mpps_peer print_peer)
  target_compile_definitions(test_application PRIVATE HAL_MPPS_PEER="$<TARGET_FILE:mpps_peer>"
                                                      HAL_PRINT_PEER="$<TARGET_FILE:print_peer>")
endif()
