/*
 * Keeps one codec context, one reusable frame and one packet, which Open builds together and Close
 * frees together. Encode copies a picture into the frame, sends it and collects whatever packets
 * are ready. A failed Open leaves no context, so IsOpen and Encode then report false. Nothing here
 * locks, so callers must not overlap calls on one encoder.
 */
#include "zivudid/application/periapp/h264/CH264Encoder.h"

#include <cstddef>
#include <cstring>

#include "zivudid/application/periapp/h264/HAvCodecLibrary.h"

CH264Encoder::~CH264Encoder() { Close(); }

void CH264Encoder::Close() {
  // Nothing was made without the library: an encoder never opened does not load it.
  if (!m_packet && !m_frame && !m_context) return;
  const HAvCodecLibrary* av = AvCodecLibrary();
  // The free functions accept null and clear the pointer they are given, so a half-built encoder
  // can be closed, and closed again.
  av->av_packet_free(&m_packet);
  av->av_frame_free(&m_frame);
  av->avcodec_free_context(&m_context);
}

int32_t CH264Encoder::Open(const CH264EncoderConfig& config) {
  Close();
  const HAvCodecLibrary* av = AvCodecLibrary();
  if (!av) return kNoEncoder;
  const AVCodec* codec = av->avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) return kNoEncoder;
  m_context = av->avcodec_alloc_context3(codec);
  if (!m_context) return kOpenFailed;
  m_context->width = config.width;
  m_context->height = config.height;
  m_context->bit_rate = config.bitRate;
  m_context->time_base = AVRational{1, config.frameRate};
  m_context->framerate = AVRational{config.frameRate, 1};
  m_context->gop_size = config.gop;
  m_context->max_b_frames = config.maxBFrames;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  m_context->thread_count = 1;
  // These settings must be in place before avcodec_open2. The B-frame count from the config is
  // overridden, because B-frames make the encoder hold pictures back.
  if (config.baselineOneSlice) {
    m_context->profile = FF_PROFILE_H264_CONSTRAINED_BASELINE;
    m_context->max_b_frames = 0;
    m_context->slices = 1;
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    av->av_opt_set(m_context->priv_data, "profile", "baseline", 0);
    av->av_opt_set(m_context->priv_data, "tune", "zerolatency", 0);
  }
  if (av->avcodec_open2(m_context, codec, nullptr) < 0) {
    Close();
    return kOpenFailed;
  }
  m_frame = av->av_frame_alloc();
  m_packet = av->av_packet_alloc();
  if (!m_frame || !m_packet) {
    Close();
    return kOpenFailed;
  }
  m_frame->format = AV_PIX_FMT_YUV420P;
  m_frame->width = config.width;
  m_frame->height = config.height;
  // The buffer size is worked out from the format, width and height, so they are set first.
  if (av->av_frame_get_buffer(m_frame, 0) < 0) {
    Close();
    return kOpenFailed;
  }
  return kOpened;
}

bool CH264Encoder::Encode(const uint8_t* yuv, uint32_t length, bool keyFrame, std::vector<uint8_t>& out) {
  out.clear();
  if (!m_context || !yuv) return false;
  const HAvCodecLibrary* av = AvCodecLibrary();
  const int32_t w = m_context->width, h = m_context->height;
  const uint64_t luma = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  // A 320 x 240 picture must be exactly 76800 + 38400 = 115200 bytes.
  if (length != luma + luma / 2) return false;
  // The encoder may still refer to the buffer of an earlier picture; this gives the frame its own
  // copy before it is overwritten.
  if (av->av_frame_make_writable(m_frame) < 0) return false;
  const uint8_t* in = yuv;
  const int32_t widths[3] = {w, w / 2, w / 2}, heights[3] = {h, h / 2, h / 2};
  // The input planes are packed, but a frame row may be padded to linesize, hence the copy row by
  // row.
  for (int p = 0; p < 3; ++p)
    for (int32_t row = 0; row < heights[p]; ++row, in += widths[p])
      std::memcpy(m_frame->data[p] + static_cast<ptrdiff_t>(row) * m_frame->linesize[p], in,
                  static_cast<size_t>(widths[p]));
  m_frame->pts = m_pts++;
  // The frame is reused, so the type is set back to NONE; otherwise one forced key frame would
  // force the following ones too.
  m_frame->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (av->avcodec_send_frame(m_context, m_frame) < 0) return false;
  for (;;) {
    const int r = av->avcodec_receive_packet(m_context, m_packet);
    // EAGAIN means that the encoder wants another picture, so it ends the loop as a success even
    // when out is still empty.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    out.insert(out.end(), m_packet->data, m_packet->data + m_packet->size);
    av->av_packet_unref(m_packet);
  }
}
