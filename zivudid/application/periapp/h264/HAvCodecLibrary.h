#pragma once
// The H.264 encoder and decoder reach libavcodec (and libavutil, which it
// loads) through this table, filled when a coder is first opened: a program
// that never streams never loads the codec library and the hundred others
// it depends on.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#define HAL_AVCODEC_FUNCTIONS(X)                                                                              \
  X(avcodec_find_encoder) X(avcodec_find_decoder) X(avcodec_alloc_context3) X(avcodec_open2)                  \
  X(avcodec_free_context) X(avcodec_send_frame) X(avcodec_receive_packet) X(avcodec_send_packet)              \
  X(avcodec_receive_frame) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_frame_alloc)          \
  X(av_frame_free) X(av_frame_unref) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_opt_set)

// Each member has the name and type of the library's function.
struct HAvCodecLibrary {
#define HAL_AVCODEC_MEMBER(name) decltype(&::name) name = nullptr;
  HAL_AVCODEC_FUNCTIONS(HAL_AVCODEC_MEMBER)
#undef HAL_AVCODEC_MEMBER
};

// The table, loaded on the first call from any thread; nullptr when the
// library or one of its functions is missing.
const HAvCodecLibrary* AvCodecLibrary();
