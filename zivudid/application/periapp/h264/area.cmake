# The wire side of the live stream: the UDP transports on their fixed ports,
# the block, RTP/H.264 and wireless-probe piece framings, and the packet
# state both directions share.
hal_library(hal_h264rtp DIRS zivudid/application/periapp/h264 DEPS hal_file hal_pal)
