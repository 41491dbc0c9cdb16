#include "zivudid/component/dicom/dicomapp/src/HDicomImageFactory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// A thumbnail source larger than this is not a picture of this system.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;
// The most pixel bytes one byte of a compressed frame can stand for (a JPEG
// of one flat colour stays well below it).
constexpr uint64_t kMaxCodingRatio = 4096;

// Code strings come padded with a space to an even length.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

struct FrameLayout {
  uint32_t rows = 0, columns = 0, samples = 0, bitsAllocated = 0, bitsStored = 0;
  std::string photometric;
  int32_t planar = 0;
};

// One decoded frame as picture rows: 8-bit grey or 24-bit blue-green-red.
bool ToPicture(const std::vector<uint8_t>& frame, const FrameLayout& f, std::vector<uint8_t>& out, int32_t& bits) {
  const size_t count = size_t(f.rows) * f.columns;
  if (f.samples == 1) {
    const bool inverted = f.photometric == "MONOCHROME1";
    if (!inverted && f.photometric != "MONOCHROME2") return false;
    out.resize(count);
    const uint32_t shift = f.bitsAllocated == 16 && f.bitsStored > 8 ? std::min<uint32_t>(f.bitsStored, 16) - 8 : 0;
    for (size_t i = 0; i < count; ++i) {
      uint32_t v = f.bitsAllocated == 8 ? frame[i] : (uint32_t(frame[2 * i]) | uint32_t(frame[2 * i + 1]) << 8) >> shift;
      v = std::min<uint32_t>(v, 255);
      out[i] = static_cast<uint8_t>(inverted ? 255 - v : v);
    }
    bits = 8;
    return true;
  }
  // Three 8-bit samples, interleaved or as three planes.
  const bool ybr = f.photometric == "YBR_FULL" || f.photometric == "YBR_FULL_422";
  if (!ybr && f.photometric != "RGB") return false;
  out.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    uint8_t a, b, c;
    if (f.planar == 1) {
      a = frame[i], b = frame[count + i], c = frame[2 * count + i];
    } else {
      a = frame[3 * i], b = frame[3 * i + 1], c = frame[3 * i + 2];
    }
    uint8_t r = a, g = b, bl = c;
    if (ybr) {
      const double y = a, cb = b - 128.0, cr = c - 128.0;
      r = Clamp(y + 1.402 * cr);
      g = Clamp(y - 0.344136 * cb - 0.714136 * cr);
      bl = Clamp(y + 1.772 * cb);
    }
    out[3 * i] = bl;
    out[3 * i + 1] = g;
    out[3 * i + 2] = r;
  }
  bits = 24;
  return true;
}

}  // namespace

bool HDicomImageFactory::Load(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  if (!path) return false;
  // The DICOM library's platform and its dictionary, as its services take them.
  if (!IDcmPALFactory::m_spPALFactory) MyDcmPALFactory::Install();
  if (!DcmDict::Instance().IsLoaded()) DcmDict::Instance().Load(true);
  int64_t fileSize = 0;
  {
    HFile file;
    if (!file.Open(path, HFile::MODE_READ)) return false;
    fileSize = file.GetSize();
  }
  DcmMRead reader(path);
  DcmDataset* ds = nullptr;
  if (reader.Read(ds) != DCM_NORMAL || !ds || reader.GetFrameCount() == 0) return false;
  FrameLayout f;
  uint16_t rows = 0, columns = 0, samples = 0, bits = 0, stored = 0, planar = 0;
  if (!ds->FindUint16(0x0028, 0x0010, rows) || !ds->FindUint16(0x0028, 0x0011, columns) ||
      !ds->FindUint16(0x0028, 0x0002, samples) || !ds->FindUint16(0x0028, 0x0100, bits) ||
      !ds->FindString(0x0028, 0x0004, f.photometric))
    return false;
  if (!ds->FindUint16(0x0028, 0x0101, stored)) stored = bits;
  ds->FindUint16(0x0028, 0x0006, planar);
  f.rows = rows, f.columns = columns, f.samples = samples, f.bitsAllocated = bits, f.bitsStored = stored;
  const bool grey = samples == 1 && (bits == 8 || bits == 16);
  const bool colour = samples == 3 && bits == 8;
  if (rows == 0 || columns == 0 || (!grey && !colour) || uint64_t(rows) * columns > kMaxPixels) return false;
  // The frame must fit the bytes of the file before anything is allocated for it.
  const uint64_t frameBytes = uint64_t(rows) * columns * samples * bits / 8;
  const bool coded = DcmTransferSyntax(ds->GetSourceXfer()).IsEncapsulated();
  if (fileSize <= 0 || frameBytes > uint64_t(fileSize) * (coded ? kMaxCodingRatio : 1)) return false;
  std::vector<uint8_t> frame(static_cast<size_t>(frameBytes));
  uint32_t length = 0;
  if (reader.ReadFrame(0, frame.data(), static_cast<uint32_t>(frame.size()), &length) != DCM_NORMAL ||
      length != frameBytes)
    return false;
  if (!reader.GetFramePhotometric().empty()) f.photometric = reader.GetFramePhotometric();
  f.photometric = Trimmed(f.photometric);
  f.planar = reader.GetFramePlanar();
  std::vector<uint8_t> rowsOut;
  int32_t outBits = 0;
  if (!ToPicture(frame, f, rowsOut, outBits)) return false;
  FreeBuffer(pixels);
  if (!AllocBuffer(pixels, rowsOut.size())) return false;
  pixels.inUse = 1;
  std::memcpy(pixels.data, rowsOut.data(), rowsOut.size());
  picture.SetWidth(columns);
  picture.SetHeight(rows);
  picture.SetBitCount(outBits);
  picture.SetBits(static_cast<uint8_t*>(pixels.data));
  return true;
}

void RegisterDicomImageFactories() {
  HImageFactoryRegistry& r = GetImageFactoryRegistry();
  r.Register(16, new HDicomImageFactory);
  r.Register(28, new HUnknownImageFactory);
}
