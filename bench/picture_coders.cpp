// The frame coders beside the libraries called directly in the same run:
// baseline JPEG against tjCompress2/tjDecompress2, JPEG 2000 against OpenJPEG
// through its own memory stream, and RLE and lossless encoding against a
// memcpy of the frame (the floor any coder of the frame pays). Lossless
// decoding is timed beside DCMTK's decoder in jpeg_lossless_decode.
#include <benchmark/benchmark.h>
#include <openjpeg.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/CoderFrames.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"

namespace {

using namespace coderframes;

// Times one coder, picked by kind: the callers pass 0 for lossless JPEG, 1 for baseline, 2 for RLE
// and 3 for JPEG 2000. EncodeFrame hands back an array that this loop owns and deletes; out starts
// as null in each pass, so the delete does nothing if no array came back. The rate counts the raw
// frame's bytes, not the stream's, which makes it comparable with the memcpy reference.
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
  // RGB in and 4:2:2 YBR out, the same subsampling as TJSAMP_422 in the TurboJPEG reference.
  RunEncode(state, 1, Option(3, CT_RGB, CT_YBR_FULL_422, 3), px);
}
BENCHMARK(BM_BaselineEncodeOurs);

void BM_BaselineEncodeTurboJpeg(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(3);
  tjhandle tj = tjInitCompress();
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned long len = 0;
    // With out null and len 0 the library allocates the output itself, so each pass pays for a new
    // buffer, as ours does, and tjFree must release it. The pitch of 0 means rows packed without
    // padding.
    tjCompress2(tj, px.data(), kW, 0, kH, TJPF_RGB, &out, &len, TJSAMP_422, 90, 0);
    benchmark::DoNotOptimize(len);
    tjFree(out);
  }
  tjDestroy(tj);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_BaselineEncodeTurboJpeg);

// Ours through the coder framework, alternating with libjpeg-turbo at its
// fastest: one handle and one output buffer for all.
void BM_BaselineDecode(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(3);
  const HCoderOption o = Option(3, CT_RGB, CT_YBR_FULL_422, 3);
  // The stream comes from our own encoder and is made once, outside the timing; both decoders then
  // read the same bytes.
  std::vector<uint8_t> stream = Encoded(1, o, px), out(px.size());
  tjhandle tj = tjInitDecompress();
  benchratio::Alternate(
      state, "baseline", "baseline-turbojpeg",
      [&] {
        if (!DecodeOnce(1, o, stream)) state.SkipWithError("decode failed");
      },
      [&] {
        tjDecompress2(tj, stream.data(), static_cast<unsigned long>(stream.size()), out.data(), kW, 0, kH, TJPF_RGB,
                      0);
        benchmark::DoNotOptimize(out.data());
      });
  tjDestroy(tj);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_BaselineDecode);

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
    // The copied bytes are never read, so without this the compiler could drop the memcpy and the
    // floor would measure nothing.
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
  // Returning n tells OpenJPEG that all bytes were taken; another count would read as a failed
  // write.
  return n;
}
OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void* user) {
  *static_cast<size_t*>(user) += static_cast<size_t>(n);
  return n;
}
// Accepts the seek without moving the count. The total is only there to keep the encoder's work
// observable, so it need not be the exact stream length.
OPJ_BOOL SinkSeek(OPJ_OFF_T, void*) { return OPJ_TRUE; }

void BM_Jpeg2000EncodeOpenJpeg(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1);
  for (auto _ : state) {
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    // One quality layer with rate 0 asks for no loss, and cp_disto_alloc makes the encoder go by
    // tcp_rates. The defaults set above already choose the reversible wavelet.
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    // The braces zero the rest, so the component has no offset and its samples are unsigned.
    opj_image_cmptparm_t c{};
    c.dx = c.dy = 1;
    c.w = kW;
    c.h = kH;
    c.prec = 8;
    opj_image_t* image = opj_image_create(1, &c, OPJ_CLRSPC_GRAY);
    // opj_image_create sizes the component but not the image area; without x1 and y1 the encoder
    // would see an empty picture.
    image->x1 = kW;
    image->y1 = kH;
    // OpenJPEG keeps samples as 32-bit integers, so each byte is widened. This is inside the timed
    // loop, as a caller holding an 8-bit frame has to pay for it.
    for (size_t i = 0; i < px.size(); ++i) image->comps[0].data[i] = px[i];
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    size_t written = 0;
    opj_stream_t* s = opj_stream_default_create(OPJ_FALSE);
    // The last argument is the function that would free the user data. It is null because written
    // lives on this stack frame.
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

// OpenJPEG on its own: the same codestream from a memory stream, its samples
// narrowed into a new frame buffer; each decode alternates with ours.
struct Source {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};
OPJ_SIZE_T SourceRead(void* buffer, OPJ_SIZE_T n, void* user) {
  Source* s = static_cast<Source*>(user);
  size_t left = s->bytes->size() - s->pos;
  // OpenJPEG takes (OPJ_SIZE_T)-1, not 0, as the end of the data. For a 10-byte stream at pos 8, a
  // read of 4 copies 2 bytes and moves pos to 10; the next read returns -1.
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  n = std::min<size_t>(n, left);
  std::memcpy(buffer, s->bytes->data() + s->pos, n);
  s->pos += n;
  return n;
}
OPJ_OFF_T SourceSkip(OPJ_OFF_T n, void* user) {
  Source* s = static_cast<Source*>(user);
  // A skip past the end stops at the end, and the read after it then reports the end of the data.
  s->pos = std::min(s->bytes->size(), s->pos + static_cast<size_t>(n));
  return n;
}
OPJ_BOOL SourceSeek(OPJ_OFF_T n, void* user) {
  static_cast<Source*>(user)->pos = static_cast<size_t>(n);
  return OPJ_TRUE;
}

bool DecodeWithOpenJpeg(const std::vector<uint8_t>& stream, uint8_t* out, size_t samples) {
  opj_dparameters_t p;
  opj_set_default_decoder_parameters(&p);
  opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
  Source src{&stream, 0};
  opj_stream_t* s = opj_stream_default_create(OPJ_TRUE);
  opj_stream_set_user_data(s, &src, nullptr);
  // The callbacks cannot tell how long the stream is; OpenJPEG works out the bytes left from this
  // length.
  opj_stream_set_user_data_length(s, stream.size());
  opj_stream_set_read_function(s, SourceRead);
  opj_stream_set_skip_function(s, SourceSkip);
  opj_stream_set_seek_function(s, SourceSeek);
  opj_image_t* image = nullptr;
  // The steps depend on each other in this order, and && stops at the first that fails.
  // opj_read_header creates the image, so image may still be null afterwards and is checked before
  // it is destroyed.
  bool ok = opj_setup_decoder(codec, &p) && opj_read_header(s, codec, &image) && opj_decode(codec, s, image) &&
            opj_end_decompress(codec, s);
  if (ok) {
    const OPJ_INT32* d = image->comps[0].data;
    // Runs only after a full decode, when the component's data exists. The samples are unsigned
    // 8-bit values held in 32 bits, so the cast loses nothing; samples must not exceed the
    // component's size.
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<uint8_t>(d[i]);
  }
  if (image) opj_image_destroy(image);
  opj_stream_destroy(s);
  opj_destroy_codec(codec);
  return ok;
}

void BM_Jpeg2000Decode(benchmark::State& state) {
  std::vector<uint8_t> px = Frame(1);
  const HCoderOption o = Option(1, CT_MONOCHROME2, CT_MONOCHROME2, 1);
  std::vector<uint8_t> stream = Encoded(3, o, px);
  benchratio::Alternate(
      state, "jpeg2000", "jpeg2000-openjpeg",
      [&] {
        if (!DecodeOnce(3, o, stream)) state.SkipWithError("decode failed");
      },
      [&] {
        // A new buffer for each decode, left uninitialised: a vector would clear it first and
        // charge the reference for that.
        std::unique_ptr<uint8_t[]> out(new uint8_t[px.size()]);
        if (!DecodeWithOpenJpeg(stream, out.get(), px.size())) state.SkipWithError("OpenJPEG decode failed");
        benchmark::DoNotOptimize(out.get());
      });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_Jpeg2000Decode)->Unit(benchmark::kMillisecond);

}  // namespace

// The first two strings of each entry must equal the names given to Alternate above, or the entry
// finds no times.
BENCH_RATIO_MAIN({"baseline", "baseline-turbojpeg", "baseline decode / tjDecompress2", 1.05},
                 {"jpeg2000", "jpeg2000-openjpeg", "JPEG 2000 decode / OpenJPEG", 0})
