# A stand-in for the video playback program: it opens the view and the two
# semaphores the scanner names, says it is ready, answers every command and
# ends on command 0. With HALCYRA_VIDEO_STANDIN=silent it answers nothing
# and ignores SIGTERM, as a program that hangs.
add_executable(video_player_standin ${CMAKE_SOURCE_DIR}/tools/video_player/StandInPlayer.cpp)
target_compile_options(video_player_standin PRIVATE ${HAL_WARNINGS})
