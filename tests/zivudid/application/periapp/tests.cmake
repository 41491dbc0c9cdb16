# The USB probes on one thread against the simulated probe, and the probe
# link with its status thread and the board device's register path (label
# "imaging", also run under ThreadSanitizer).
hal_test(test_usbprobe DIR zivudid/application/periapp/usbprobe LIBS hal_usbprobe hal_probesim)
hal_test(test_probelink DIR zivudid/application/periapp/link LIBS hal_periapp_driver hal_probesim LABELS imaging)
# The video recorder's command and reply tables.
hal_test(test_periserial DIR zivudid/application/periapp/serial LIBS hal_periserial)
# The control panel: frames, the key port, the panel's protocol port with its
# enable retry on a fake clock, the panel object's builders, and the whole road
# from the simulated panel through the key thread to the UI records.
hal_test(test_panel DIR zivudid/application/periapp/keyboard LIBS hal_application)
# The multi-function board's registers and channels against the simulated
# board and against drivers that fail or never finish.
hal_test(test_periboard DIR zivudid/application/periapp/board LIBS hal_periapp_driver)
# The video printer against the simulated board, the preset store and the
# print service manager, printing on the page device's file printer.
hal_test(test_videoprint DIR zivudid/application/periapp/driver LIBS hal_periapp_driver)
# A turn of the depth knob from the panel's bytes to the probe's register
# image and the views' change fan-out, on the whole imaging tree.
hal_test(test_paneldepth DIR zivudid/application/periapp/depth LIBS hal_application hal_probesim LABELS imaging)
# The standby dialog and the wireless network's connection dialog run
# modally on the widget tests' headless desktop.
hal_test(test_standby DIR zivudid/application/periapp/standby LIBS hal_application)
target_sources(test_standby PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_standby PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
# The picture viewer, the review player and the demo player on the widget
# tests' headless desktop, reading pictures from a temporary drive root; the
# cine exporter against a cine player of the test's own.
hal_test(test_mediaplayers DIR zivudid/application/periapp/player LIBS hal_application)
target_sources(test_mediaplayers PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_mediaplayers PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
# The power board: its frame cutter on byte tables, the controller against a
# pseudo-terminal standing in for the board (answers cut or back to back,
# silence), the report intake and the board monitor's battery icon.
hal_test(test_powerboard DIR zivudid/application/periapp/power LIBS hal_powerboard)
# Power saving on the test's clock: the controller's states from idle to the
# screen saver and back, the adapter's road towards standby, the board's
# power modes with what each change writes to the board.
hal_test(test_powersave DIR zivudid/application/periapp/powersave LIBS hal_powersave)
# The host's device events as the program's device records.
hal_test(test_usbwatch DIR zivudid/application/periapp/usbwatch LIBS hal_usbwatch)
# Media output: AVI files against their byte layout and against ffprobe and
# ffmpeg.
hal_test(test_media DIR zivudid/application/periapp/media LIBS hal_media)
# The video players start the stand-in playback program.
add_dependencies(test_media video_player_standin)
# A recorder's menu under the system menu's hot area, on a screen.
target_sources(test_media PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets/WidgetHarness.cpp)
target_include_directories(test_media PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zivudid/framework/widgets)
target_compile_definitions(test_media PRIVATE VIDEO_STANDIN="$<TARGET_FILE:video_player_standin>")
# The video playback program's link against the stand-in player in tools/:
# the view and semaphores made and gone, commands answered, a silent program
# ended and reaped.
hal_test(test_perivideo DIR zivudid/application/periapp/video LIBS hal_perivideo)
add_dependencies(test_perivideo video_player_standin)
target_compile_definitions(test_perivideo PRIVATE VIDEO_STANDIN="$<TARGET_FILE:video_player_standin>")
# The WLAN event-log watcher on a log and a clock of the test's own, the text
# journal it reads on the host, and the manager's reaction to its mails.
hal_test(test_wlan DIR zivudid/application/periapp/wlan LIBS hal_wlan)
# The live stream: its framings against fake transports, an ffmpeg RTP
# stream received on the frame port, and the service decoding it. One
# program, one run: its cases bind the stream's fixed ports in turn.
hal_test(test_h264rtp DIR zivudid/application/periapp/h264 LIBS hal_h264rtp hal_media)
