# Media output: the live-stream service (bitstream frames of streaming
# probes, decoded from H.264 with libavcodec) for the imaging frame source;
# the print service manager over
# the services of the peripheral preset store, with its "Print job manage"
# dialog and the editing of its service table; the disc
# side of the status area passing on disc changes, the disc button and
# "Disc Option"; the AVI files of
# Motion-JPEG frames that cines leave as, and their playback.
hal_library(hal_media DIRS zivudid/application/periapp/media DEPS hal_h264rtp hal_usbprobe hal_preset hal_database hal_periserial hal_brightness hal_periprint hal_localprint hal_opticaldisc hal_simulator hal_picture hal_file hal_kernel hal_pal hal_widgets hal_arch hal_commontool hal_commonpictures)
