// The frame coders beside the libraries called directly in the same run:
// baseline JPEG against tjCompress2/tjDecompress2, JPEG 2000 against OpenJPEG
// through its own memory stream, and RLE and lossless against a memcpy of the
// frame (the floor any coder of the frame pays).
#include <benchmark/benchmark.h>
#include <openjpeg.h>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

namespace {

constexpr int kW = 640, kH = 480;

std::vector<uint8_t> Frame(int samples) {
  std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * samples);
  uint32_t seed = 1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < samples; ++c) {
        seed = seed * 1103515245 + 12345;
        // Speckle over a smooth field, as in an echo picture.
        px[(static_cast<size_t>(y) * kW + x) * samples + c] =
            static_cast<uint8_t>((x + y) / 5 + ((seed >> 16) & 15) + c * 20);
      }
  return px;
}

HCoderOption Option(int samples, int source, int compressed, int level, bool cmpPlanar = false) {
  HCoderOption o;
  o.nCompressLevel = level;
  o.cSourceType = source;
  o.cCompressedType = compressed;
  o.bCompressedByPlane = cmpPlanar;
  o.uCoderType.image.nColumns = kW;
  o.uCoderType.image.nRows = kH;
  o.uCoderType.image.nBitAllocated = 8 * samples;
  o.uCoderType.image.nBitStored = 8;
  return o;
}

void RunEncode(benchmark::State& state, int kind, const HCoderOption& o, const std::vector<uint8_t>& px) {
  for (auto _ : state) {
    uint8_t* out = nullptr;
    int64_t len = 0;
    EncodeFrame(kind, o, px.data(), out, len);
    benchmark::DoNotOptimize(len);
    delete[] out;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}

void BM_BaselineEncodeOurs(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(3);
  RunEncode(state, 1, Option(3, CT_RGB, CT_YBR_FULL_422, 3), px);
}
BENCHMARK(BM_BaselineEncodeOurs);

void BM_BaselineEncodeTurboJpeg(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(3);
  tjhandle tj = tjInitCompress();
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned long len = 0;
    tjCompress2(tj, px.data(), kW, 0, kH, TJPF_RGB, &out, &len, TJSAMP_422, 90, 0);
    benchmark::DoNotOptimize(len);
    tjFree(out);
  }
  tjDestroy(tj);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_BaselineEncodeTurboJpeg);

void BM_BaselineDecodeOurs(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(3);
  uint8_t* stream = nullptr;
  int64_t len = 0;
  EncodeFrame(1, Option(3, CT_RGB, CT_YBR_FULL_422, 3), px.data(), stream, len);
  HCoderOption o = Option(3, CT_RGB, CT_YBR_FULL_422, 3);
  for (auto _ : state) {
    uint8_t* out = nullptr;
    int64_t n = 0;
    HDecodedInfo info;
    DecodeFrame(1, o, stream, len, out, n, info);
    benchmark::DoNotOptimize(n);
    delete[] out;
  }
  delete[] stream;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_BaselineDecodeOurs);

void BM_BaselineDecodeTurboJpeg(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(3), out(px.size());
  uint8_t* stream = nullptr;
  int64_t len = 0;
  EncodeFrame(1, Option(3, CT_RGB, CT_YBR_FULL_422, 3), px.data(), stream, len);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    tjDecompress2(tj, stream, static_cast<unsigned long>(len), out.data(), kW, 0, kH, TJPF_RGB, 0);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
  delete[] stream;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_BaselineDecodeTurboJpeg);

void BM_LosslessEncodeOurs(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1);
  RunEncode(state, 0, Option(1, CT_MONOCHROME2, CT_MONOCHROME2, 1), px);
}
BENCHMARK(BM_LosslessEncodeOurs);

void BM_RleEncodeOurs(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1);
  RunEncode(state, 2, Option(1, CT_MONOCHROME2, CT_MONOCHROME2, 1), px);
}
BENCHMARK(BM_RleEncodeOurs);

void BM_FrameMemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1), out(px.size());
  for (auto _ : state) {
    std::memcpy(out.data(), px.data(), px.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_FrameMemcpyReference);

void BM_Jpeg2000EncodeOurs(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1);
  RunEncode(state, 3, Option(1, CT_MONOCHROME2, CT_MONOCHROME2, 1), px);
}
BENCHMARK(BM_Jpeg2000EncodeOurs)->Unit(benchmark::kMillisecond);

// OpenJPEG on its own: the same lossless codestream into a file-less stream.
OPJ_SIZE_T Sink(void*, OPJ_SIZE_T n, void* user) {
  *static_cast<size_t*>(user) += n;
  return n;
}
OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void* user) {
  *static_cast<size_t*>(user) += static_cast<size_t>(n);
  return n;
}
OPJ_BOOL SinkSeek(OPJ_OFF_T, void*) { return OPJ_TRUE; }

void BM_Jpeg2000EncodeOpenJpeg(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1);
  for (auto _ : state) {
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    opj_image_cmptparm_t c{};
    c.dx = c.dy = 1;
    c.w = kW;
    c.h = kH;
    c.prec = 8;
    opj_image_t* image = opj_image_create(1, &c, OPJ_CLRSPC_GRAY);
    image->x1 = kW;
    image->y1 = kH;
    for (size_t i = 0; i < px.size(); ++i) image->comps[0].data[i] = px[i];
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    size_t written = 0;
    opj_stream_t* s = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_user_data(s, &written, nullptr);
    opj_stream_set_write_function(s, Sink);
    opj_stream_set_skip_function(s, SinkSkip);
    opj_stream_set_seek_function(s, SinkSeek);
    opj_setup_encoder(codec, &p, image);
    opj_start_compress(codec, image, s);
    opj_encode(codec, s);
    opj_end_compress(codec, s);
    benchmark::DoNotOptimize(written);
    opj_stream_destroy(s);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_Jpeg2000EncodeOpenJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
