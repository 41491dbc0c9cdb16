# The wire side of the live stream: the UDP transports on their fixed ports,
# the block, RTP/H.264 and wireless-probe piece framings, the packet state
# both directions share, the H.264 encoder of the sending side and the
# simulated wireless probe's picture stream, and the simulated USB probe
# whose drive hands out the same pictures as bitstream blocks.
# The codec library's headers only: the coders open it when first opened
# (HAvCodecLibrary), so that a start does not load it.
if(NOT TARGET PkgConfig::LIBAV)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavutil)
endif()
hal_library(hal_h264rtp DIRS zivudid/application/periapp/h264 DEPS hal_imgcore hal_usbddk hal_file hal_pal)
target_include_directories(hal_h264rtp SYSTEM PUBLIC ${LIBAV_INCLUDE_DIRS})
