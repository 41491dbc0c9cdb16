// Picture readers from outside bytes: the first byte picks the reader (BMP,
// JPEG, TIFF, PNG, GIF files; JPEG lossless, RLE and JPEG 2000 frames), the
// rest is the file or frame.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzRoot.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegLossless.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"


// Kinds 0 to 4 go through a file on the fuzz drive, because their reader is chosen by the path's
// extension; kinds 5 to 7 decode straight from memory. How a decode ended is not reported to the
// caller.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 8;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  if (kind < 5) {
    static const char* const kNames[] = {"f.bmp", "f.jpg", "f.tif", "f.png", "f.gif"};
    FuzzWriteFile(std::string("D/") + kNames[kind], body, n);
    std::string path = std::string("D:\\") + kNames[kind];
    std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path.c_str()));
    if (file && file->Load(path.c_str())) {
      if (auto* gif = dynamic_cast<HGifFile*>(file.get())) gif->ShowNextFrame();
    }
  } else if (kind == 5) {
    HJpegLossless::Image image;
    HJpegLossless::Decode(body, n, image);
  } else if (kind == 6) {
    HCoderOption o;
    o.cCompressedType = n > 0 && (body[0] & 1) ? CT_RGB : CT_MONOCHROME2;
    // The size comes from the frame's own bytes, which SetInput still receives whole. Adding 1
    // keeps each side within 1 to 256: a byte of 0 gives 1, 255 gives 256, and a missing byte
    // gives 1.
    o.uCoderType.image.nColumns = 1 + (n > 1 ? body[1] : 0);
    o.uCoderType.image.nRows = 1 + (n > 2 ? body[2] : 0);
    HDcmRLECoder rle;
    rle.SetOption(o);
    rle.SetInput(body, static_cast<int64_t>(n));
    rle.Decode();
  } else {
    HJpeg2000Decoder dec;
    // Starts as null so that the delete below does nothing when Decode assigns no buffer.
    uint8_t* out = nullptr;
    uint16_t w = 0, h = 0;
    dec.Decode(body, static_cast<uint32_t>(n), out, w, h);
    delete[] out;
  }
  return 0;
}
