/*
 * Opens a DICOM file in two steps and then hands out its frames as pictures one at a time.
 * ReadFile parses the file into m_read; Decode checks the geometry against fixed limits and the
 * file's size, then moves the reader to m_reader, which ReadFrame uses from then on. Until Decode
 * succeeds, m_frames is 0 and ReadFrame refuses. The two free functions at the end use a reader of
 * their own and share no state with the class.
 */
#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {

// A picture larger than this is not one of this system's.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;
// The most pixel bytes one byte of a compressed frame can stand for (a JPEG
// of one flat colour stays well below it).
constexpr uint64_t kMaxCodingRatio = 4096;
constexpr int32_t kMaxRate = 100;

// Code strings come padded with a space to an even length.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The added half makes the cast round to nearest: 239.6 becomes 240.1 and is stored as 240.
uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// Frames a second from a decimal text of milliseconds a frame, or of frames
// a second; 0 for none or nonsense.
int32_t RateOf(const std::string& text, bool milliseconds) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Only a text with no leading number is refused here; trailing padding after the number does no
  // harm.
  if (end == text.c_str() || !std::isfinite(v) || v <= 0) return 0;
  const double rate = milliseconds ? 1000.0 / v : v;
  // 33.33 ms gives 30.003 and so 30; 5 ms gives 200, which is capped at 100.
  return rate < 0.5 ? 0 : static_cast<int32_t>(std::min<double>(std::lround(rate), kMaxRate));
}

}  // namespace

// Defined here, where DcmMRead is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
HDcmFile::HDcmFile() = default;
HDcmFile::~HDcmFile() = default;

bool HDcmFile::ReadFile(const char* path, HPhotoBuffer&) {
  // Dropping the old reader first also makes GetDataset null, so a failed read cannot expose the
  // previous file's data set.
  m_reader.reset();
  m_read.reset();
  m_frames = 0;
  m_errorCode = 0;
  if (!path || !*path) {
    m_errorCode = PHOTO_ERR_NO_LOAD_PATH;
    return false;
  }
  // The DICOM library's platform and its dictionary, as its services take them.
  if (!IDcmPALFactory::m_spPALFactory) MyDcmPALFactory::Install();
  if (!DcmDict::Instance().IsLoaded()) DcmDict::Instance().Load(true);
  {
    HFile file;
    if (!file.Open(path, HFile::MODE_READ)) {
      m_errorCode = file.GetError() != FILE_ERR_NONE ? file.GetError() : FILE_ERR_GENERAL;
      return false;
    }
    m_fileSize = file.GetSize();
  }
  auto reader = std::make_unique<DcmMRead>(path);
  DcmDataset* ds = nullptr;
  if (reader->Read(ds) != DCM_NORMAL || !ds) {
    m_errorCode = PHOTO_ERR_NOT_SUPPORTED;
    return false;
  }
  m_read = std::move(reader);
  m_readSet = ds;
  return true;
}

bool HDcmFile::Decode(HPhotoBuffer&) {
  // The reader leaves m_read at once, so each early return below frees it, and a second Decode
  // without a new ReadFile fails.
  std::unique_ptr<DcmMRead> reader = std::move(m_read);
  DcmDataset* ds = m_readSet;
  m_readSet = nullptr;
  // Set ahead for all the early returns; cleared only once everything is taken over.
  m_errorCode = PHOTO_ERR_NOT_SUPPORTED;
  if (!reader || !ds || reader->GetFrameCount() == 0) return false;
  uint16_t rows = 0, columns = 0, samples = 0, bits = 0, stored = 0;
  if (!ds->FindUint16(0x0028, 0x0010, rows) || !ds->FindUint16(0x0028, 0x0011, columns) ||
      !ds->FindUint16(0x0028, 0x0002, samples) || !ds->FindUint16(0x0028, 0x0100, bits) ||
      !ds->FindString(0x0028, 0x0004, m_photometric))
    return false;
  uint16_t highBit = 0;
  const bool storedNamed = ds->FindUint16(0x0028, 0x0101, stored) && ds->FindUint16(0x0028, 0x0102, highBit);
  if (!storedNamed) stored = bits;
  const std::string photometric = Trimmed(m_photometric);
  // 16-bit samples are cut to eight by what the file says it stores; a file
  // that does not say is not guessed at.
  const bool grey = samples == 1 && (bits == 8 || (bits == 16 && storedNamed && stored > 0 &&
                                                   (photometric == "MONOCHROME1" || photometric == "MONOCHROME2")));
  const bool colour = samples == 3 && bits == 8;
  if (rows == 0 || columns == 0 || (!grey && !colour) || uint64_t(rows) * columns > kMaxPixels) return false;
  // Every frame must fit the bytes of the file before anything is allocated
  // for one.
  const uint64_t frameBytes = uint64_t(rows) * columns * samples * bits / 8;
  const uint64_t frames = reader->GetFrameCount();
  const bool coded = DcmTransferSyntax(ds->GetSourceXfer()).IsEncapsulated();
  if (m_fileSize <= 0 || frameBytes * frames > uint64_t(m_fileSize) * (coded ? kMaxCodingRatio : 1)) return false;
  std::string time;
  m_rate = 0;
  // Frame Time comes first, then Cine Rate, then Recommended Display Frame Rate; an unusable value
  // gives 0 and lets the next one try.
  if (ds->FindString(0x0018, 0x1063, time)) m_rate = RateOf(time, true);
  if (m_rate == 0 && ds->FindString(0x0018, 0x0040, time)) m_rate = RateOf(time, false);
  if (m_rate == 0 && ds->FindString(0x0008, 0x2144, time)) m_rate = RateOf(time, false);
  m_photometric = Trimmed(m_photometric);
  m_rows = rows, m_columns = columns, m_samples = samples, m_bitsAllocated = bits, m_bitsStored = stored;
  m_frame.assign(static_cast<size_t>(frameBytes), 0);
  m_frames = static_cast<int32_t>(std::min<uint64_t>(frames, INT32_MAX));
  m_reader = std::move(reader);
  m_dataset = ds;
  m_errorCode = 0;
  return true;
}

bool HDcmFile::ReadFrame(int32_t index, uint8_t* out, size_t size) {
  if (!m_reader || !out || index < 0 || index >= m_frames || size < GetFrameSize()) return false;
  uint32_t length = 0;
  // m_frame is reused by each call, so a shorter result is refused: its tail would still hold
  // bytes from before.
  if (m_reader->ReadFrame(static_cast<uint32_t>(index), m_frame.data(), static_cast<uint32_t>(m_frame.size()),
                          &length) != DCM_NORMAL ||
      length != m_frame.size())
    return false;
  // A decoder may give another interpretation (RGB from YBR) than the data
  // set names.
  const std::string photometric =
      Trimmed(m_reader->GetFramePhotometric().empty() ? m_photometric : m_reader->GetFramePhotometric());
  const int32_t planar = m_reader->GetFramePlanar();
  const size_t count = size_t(m_rows) * m_columns;
  const std::vector<uint8_t>& frame = m_frame;
  if (m_samples == 1) {
    const bool inverted = photometric == "MONOCHROME1";
    if (!inverted && photometric != "MONOCHROME2") return false;
    // With 12 stored bits the shift is 4, so 4095 becomes 255 and 2048 becomes 128.
    const uint32_t shift =
        m_bitsAllocated == 16 && m_bitsStored > 8 ? std::min<uint32_t>(m_bitsStored, 16) - 8 : 0;
    const size_t spread = size_t(GetBitCount() / 8);
    for (size_t i = 0; i < count; ++i) {
      uint32_t v =
          m_bitsAllocated == 8 ? frame[i] : (uint32_t(frame[2 * i]) | uint32_t(frame[2 * i + 1]) << 8) >> shift;
      // Bits set above the stored ones would otherwise spill past a byte: 0xFFFF shifted by 4 is
      // 4095.
      v = std::min<uint32_t>(v, 255);
      std::memset(out + spread * i, inverted ? 255 - int(v) : int(v), spread);
    }
    return true;
  }
  // Three 8-bit samples, interleaved or as three planes.
  const bool ybr = photometric == "YBR_FULL" || photometric == "YBR_FULL_422";
  if (!ybr && photometric != "RGB") return false;
  for (size_t i = 0; i < count; ++i) {
    uint8_t a, b, c;
    // In a 2 x 2 frame, pixel 1 takes bytes 1, 5 and 9 from planes, but 3, 4 and 5 when
    // interleaved.
    if (planar == 1) {
      a = frame[i], b = frame[count + i], c = frame[2 * count + i];
    } else {
      a = frame[3 * i], b = frame[3 * i + 1], c = frame[3 * i + 2];
    }
    uint8_t r = a, g = b, bl = c;
    if (ybr) {
      // Chroma is centred on 128, where a pixel is plain grey. With y 100 and c 228, red is 240.2,
      // stored as 240; with y 200 it would be 340.2 and is held at 255.
      const double y = a, cb = b - 128.0, cr = c - 128.0;
      r = Clamp(y + 1.402 * cr);
      g = Clamp(y - 0.344136 * cb - 0.714136 * cr);
      bl = Clamp(y + 1.772 * cb);
    }
    out[3 * i] = bl;
    out[3 * i + 1] = g;
    out[3 * i + 2] = r;
  }
  return true;
}

bool ReadDicomNumberOfFrames(const char* path, std::string& frames, bool* instance) {
  frames.clear();
  if (!path || !*path) return false;
  DcmMRead reader(path);
  DcmDataset* read = nullptr;
  if (!(reader.Read(read) == DCM_NORMAL) || !read) return false;
  // The result is not checked: a file without the attribute still succeeds, with frames left
  // empty.
  read->FindString(0x0028, 0x0008, frames);
  std::string sopClass;
  // Written only on success, so callers must give it a value beforehand.
  if (instance) *instance = read->FindString(0x0008, 0x0016, sopClass) && !sopClass.empty();
  return true;
}

bool DicomFileNamesItsFrames(const char* path) {
  std::string frames;
  // No instance flag is asked for, so a missing SOP class does not matter here.
  return ReadDicomNumberOfFrames(path, frames) && !frames.empty();
}
