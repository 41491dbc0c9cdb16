/*
 * Makes UIDs under a lock, reads single image attributes, creates folder chains, and crops or
 * recolours one frame of pixels. AdjustFrame checks the input and works out the sizes, then hands
 * a FrameWindow to either CopySubImage or ConvertSamples, which check nothing themselves. The
 * attribute readers report a missing element both by returning false and through the last error
 * record. The share data methods name temporary files by compression, colour and crop, count
 * references, and merge the image datasets into one item.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

// The lock is used without a null check, so a caller must test it first, as GenerateUid does.
DcmToolkit::ScopedLock::ScopedLock(IDcmCriticalSection* lock) : m_lock(lock) { m_lock->Enter(); }
DcmToolkit::ScopedLock::~ScopedLock() { m_lock->Leave(); }

DcmToolkit::DcmToolkit() {
  if (IDcmPALFactory* f = DcmPALFactory()) m_lock = f->CreateCriticalSection();
}

DcmToolkit::~DcmToolkit() {
  if (IDcmPALFactory* f = DcmPALFactory(); f && m_lock) f->ReleaseCriticalSection(m_lock);
}

bool DcmToolkit::GenerateUid(char* uid, const char* root) {
  DCM_ASSERT(0 != uid);
  if (!uid) return false;
  // Emptied before generation so that the final test can tell whether a UID was written. The
  // buffer's size is not passed in, so the caller must provide room for a whole UID and its
  // terminator.
  uid[0] = '\0';
  if (m_lock) {
    ScopedLock hold(m_lock);
    DcmUID::GenerateUID(uid, root);
  } else {
    DcmUID::GenerateUID(uid, root);
  }
  return uid[0] != '\0';
}

bool DcmToolkit::BuildDicomDir(const char* folder) {
  if (!folder) return false;
  DcmMediaStorageManager media;
  return !media.RebuildDicomDir(folder).IsError();
}

bool DcmToolkit::IsHostBigEndian() {
  // The value 1 is stored as bytes 01 00 on a little-endian host and 00 01 on a big-endian one, so
  // a first byte of 0 means big-endian.
  const uint16_t probe = 1;
  uint8_t first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

namespace {

// A 16-bit attribute's first value; a missing element is the last error 2.
bool ReadUint16(const DcmDataset* dataset, uint16_t group, uint16_t element, int32_t& value) {
  value = 0;
  if (!dataset || !dataset->FindElement(group, element)) {
    DcmLastErrorRecord::GetInstance().SetErrorCode(2);
    return false;
  }
  uint16_t v = 0;
  const bool read = dataset->FindUint16(group, element, v);
  DCM_ASSERT(read);
  // An element that is present but does not yield a 16-bit value still counts as found: the caller
  // gets true and 0.
  value = read ? v : 0;
  return true;
}

}  // namespace

bool DcmToolkit::GetRows(const DcmDataset* d, int32_t& v) { return ReadUint16(d, 0x0028, 0x0010, v); }
bool DcmToolkit::GetColumns(const DcmDataset* d, int32_t& v) { return ReadUint16(d, 0x0028, 0x0011, v); }
bool DcmToolkit::GetBitsAllocated(const DcmDataset* d, int32_t& v) { return ReadUint16(d, 0x0028, 0x0100, v); }
bool DcmToolkit::GetBitsStored(const DcmDataset* d, int32_t& v) { return ReadUint16(d, 0x0028, 0x0101, v); }
bool DcmToolkit::GetSamplesPerPixel(const DcmDataset* d, int32_t& v) { return ReadUint16(d, 0x0028, 0x0002, v); }
bool DcmToolkit::GetPlanarConfiguration(const DcmDataset* d, int32_t& v) { return ReadUint16(d, 0x0028, 0x0006, v); }

bool DcmToolkit::GetPhotometricInterpretation(const DcmDataset* dataset, const char*& value) {
  value = nullptr;
  auto* text = dataset ? dynamic_cast<DcmByteString*>(dataset->FindElement(0x0028, 0x0004)) : nullptr;
  if (!text) {
    DcmLastErrorRecord::GetInstance().SetErrorCode(2);
    return false;
  }
  // An element that is there but gives no text returns false without setting error code 2, which
  // is kept for a missing element or one of another type.
  char* own = nullptr;
  text->GetString(own);
  value = own;
  return value != nullptr;
}

bool DcmToolkit::MakeDirectories(const char* path) {
  DCM_ASSERT(0 != path);
  if (!path) return false;
  IDcmPALFactory* f = DcmPALFactory();
  if (!f) return false;
  IDcmFile* file = f->CreateFile();
  if (!file) return false;
  std::string p(path);
  size_t first = p.find('\\');
  bool ok = first != std::string::npos;
  if (ok) {
    // Starting after the first backslash leaves out the drive part, which cannot be created. Two
    // backslashes in a row are refused, and that includes a path that begins with them.
    for (size_t i = first + 1; i < p.size() && ok; ++i) {
      if (p[i] != '\\') continue;
      if (p[i - 1] == '\\') {
        DCM_ASSERT(p[i - 1] != '\\');
        ok = false;
        break;
      }
      std::string prefix = p.substr(0, i);
      // Another thread may make the same folder between the look and the
      // making: a folder that is there afterwards is what was wanted.
      if (!file->IsDirectory(prefix.c_str()) && !file->MakeDirectory(prefix.c_str()) &&
          !file->IsDirectory(prefix.c_str()))
        ok = false;
    }
  }
  f->ReleaseFile(file);
  return ok;
}

bool DcmToolkit::GetNumberOfFrames(const DcmDataset* dataset, int32_t& count) {
  count = 0;
  // Pixel data must be present before a count is given, because a missing or empty frame number is
  // then read as a single frame.
  if (!dataset || !dataset->FindElement(0x7FE0, 0x0010)) {
    DcmLastErrorRecord::GetInstance().SetErrorCode(2);
    return false;
  }
  std::string frames;
  if (!dataset->FindString(0x0028, 0x0008, frames) || frames.empty()) {
    count = 1;
    return true;
  }
  count = std::atoi(frames.c_str());
  return true;
}

namespace {

// One frame's window: the source frame, the rectangle taken from it and
// the destination it goes to, packed row after row.
struct FrameWindow {
  // The plane and outPlane sizes count pixels, not bytes, and in is only a reference, so a window
  // must not outlive the layout it was built from.
  const uint8_t* frame;
  const DcmFrameLayout& in;
  size_t x0, y0, columns, rows, bytes, plane, outPlane;
  bool inPlanes, outPlanes;
  uint8_t* dst;
};

// The rectangle with its samples as they are (any bits), the colour planes
// rearranged when the destination wants the other layout.
bool CopySubImage(const FrameWindow& w) {
  const uint8_t* frame = w.frame;
  const DcmFrameLayout& in = w.in;
  const size_t x0 = w.x0, y0 = w.y0, columns = w.columns, rows = w.rows, bytes = w.bytes, plane = w.plane;
  const size_t outPlane = w.outPlane;
  const bool inPlanes = w.inPlanes, outPlanes = w.outPlanes;
  uint8_t* dst = w.dst;
  // A crop only: whole rows, plane by plane when the colours are planes.
  const size_t planes = inPlanes ? 3 : 1;
  // Offsets below are counted in units of perPixel: one sample when the colours are planes, the
  // whole pixel when they are interleaved. Interleaved 8-bit colour gives 3 bytes, so a row of 10
  // columns copies 30.
  const size_t perPixel = inPlanes ? bytes : bytes * in.samples;
  const size_t rowBytes = columns * perPixel;
  if (inPlanes == outPlanes || in.samples == 1) {
    for (size_t p = 0; p < planes; ++p)
      for (size_t y = 0; y < rows; ++y)
        std::memcpy(dst + (p * outPlane + y * columns) * perPixel,
                    frame + (p * plane + (y0 + y) * in.columns + x0) * perPixel, rowBytes);
    return true;
  }
  // Colour planes turned into interleaved samples or back.
  for (size_t y = 0; y < rows; ++y)
    for (size_t x = 0; x < columns; ++x)
      for (size_t s = 0; s < 3; ++s) {
        // With 4 source columns and a crop starting at column 1, row 1, the first pixel is 1 * 4 +
        // 1 = 5. Its third interleaved sample is number 5 * 3 + 2 = 17, and in a 2 by 2 planar
        // output it goes to 2 * 4 + 0 = 8.
        size_t pixel = (y0 + y) * in.columns + x0 + x;
        size_t from = inPlanes ? s * plane + pixel : pixel * 3 + s;
        size_t to = outPlanes ? s * outPlane + y * columns + x : (y * columns + x) * 3 + s;
        std::memcpy(dst + to * bytes, frame + from * bytes, bytes);
      }
  return true;
}

// The rectangle's 8-bit samples from one a pixel to three (grey repeated,
// MONOCHROME1 inverted) or from three to one (the luminance of RGB, the Y
// of YBR_FULL).
bool ConvertSamples(const FrameWindow& w, bool toRGB, const std::string& photometric) {
  const uint8_t* frame = w.frame;
  const DcmFrameLayout& in = w.in;
  const size_t x0 = w.x0, y0 = w.y0, columns = w.columns, rows = w.rows, plane = w.plane, outPlane = w.outPlane;
  const bool inPlanes = w.inPlanes, outPlanes = w.outPlanes;
  uint8_t* dst = w.dst;
  if (toRGB) {
    const bool invert = photometric == "MONOCHROME1";
    for (size_t y = 0; y < rows; ++y) {
      // Pixel numbers serve directly as byte offsets here because AdjustFrame lets only 8-bit
      // frames reach a conversion.
      const uint8_t* src = frame + (y0 + y) * in.columns + x0;
      for (size_t x = 0; x < columns; ++x) {
        uint8_t v = invert ? static_cast<uint8_t>(255 - src[x]) : src[x];
        size_t at = y * columns + x;
        if (outPlanes) {
          dst[at] = v;
          dst[outPlane + at] = v;
          dst[2 * outPlane + at] = v;
        } else {
          dst[3 * at] = v;
          dst[3 * at + 1] = v;
          dst[3 * at + 2] = v;
        }
      }
    }
    return true;
  }
  // To grey: luminance of RGB, or the Y samples of YBR_FULL.
  const bool luminance = photometric == "RGB";
  // step leads to the next pixel and gap to the next colour of the same pixel. Interleaved data
  // uses 3 and 1; planar data uses 1 and the plane size, so one loop serves both layouts.
  const size_t step = inPlanes ? 1 : 3;
  const size_t gap = inPlanes ? plane : 1;
  for (size_t y = 0; y < rows; ++y) {
    size_t first = (y0 + y) * in.columns + x0;
    const uint8_t* src = frame + (inPlanes ? first : first * 3);
    uint8_t* row = dst + y * columns;
    for (size_t x = 0; x < columns; ++x, src += step) {
      if (luminance) {
        // The sums are made in 32 bits since the weighted total reaches 255000 for white, which
        // divides back to 255. Pure red gives 299 * 255 = 76245, so 76.
        uint32_t r = src[0], g = src[gap], b = src[2 * gap];
        // R x 0.299 + G x 0.587 + B x 0.114, truncated toward zero.
        row[x] = static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
      } else {
        row[x] = src[0];
      }
    }
  }
  return true;
}

}  // namespace

bool DcmToolkit::AdjustFrame(const uint8_t* frame, uint32_t length, const DcmFrameLayout& in,
                             const TmpFileShareParam& param, uint16_t outPlanar, std::vector<uint8_t>& out) {
  // Cleared first, so every refusal below leaves the output empty and never holding an earlier
  // frame.
  out.clear();
  if (!frame || in.rows == 0 || in.columns == 0 || (in.samples != 1 && in.samples != 3)) return false;
  if (in.bitsAllocated != 8 && in.bitsAllocated != 16) return false;
  const size_t bytes = in.bitsAllocated / 8u;
  const size_t plane = size_t(in.rows) * in.columns;
  // A frame may be longer than needed, but not shorter: 512 by 512 with 3 samples of 8 bits needs
  // 786432 bytes. The conversions and copies rely on this for staying inside the source.
  if (uint64_t(length) < uint64_t(plane) * in.samples * bytes) return false;

  size_t x0 = 0, y0 = 0, columns = in.columns, rows = in.rows;
  if (param.resize.resize) {
    x0 = param.resize.x;
    y0 = param.resize.y;
    columns = param.resize.width;
    rows = param.resize.height;
    // The crop may touch the edge but not cross it: in 512 columns, x 100 with width 412 passes
    // and width 413 is refused.
    if (columns == 0 || rows == 0 || x0 + columns > in.columns || y0 + rows > in.rows) return false;
  }
  const std::string photometric = in.photometric ? in.photometric : "";
  bool toRGB = false, toGrey = false;
  // A frame that already has the wanted number of samples sets neither flag, so it is copied as it
  // is, at 8 or 16 bits and without the photometric checks below.
  switch (param.colortype) {
    case 0:
      break;
    case 1:
      toRGB = in.samples == 1;
      break;
    case 2:
      toGrey = in.samples == 3;
      break;
    default:
      return false;
  }
  if ((toRGB || toGrey) && in.bitsAllocated != 8) return false;
  if (toRGB && photometric != "MONOCHROME2" && photometric != "MONOCHROME1") return false;
  if (toGrey && photometric != "RGB" && photometric != "YBR_FULL") return false;
  const size_t samples = toRGB ? 3 : (toGrey ? 1 : in.samples);
  // The planar setting counts only with three samples; single-sample data is treated as not planar
  // on either side.
  const bool inPlanes = in.samples == 3 && in.planar == 1;
  const bool outPlanes = samples == 3 && outPlanar == 1;
  const size_t outPlane = rows * columns;
  out.resize(outPlane * samples * bytes);
  // Taken after the resize, which may move the vector's storage.
  uint8_t* dst = out.data();

  const FrameWindow window{frame, in, x0, y0, columns, rows, bytes, plane, outPlane, inPlanes, outPlanes, dst};
  return toRGB || toGrey ? ConvertSamples(window, toRGB, photometric) : CopySubImage(window);
}

const char* DcmShareData::GetTmpFileName(int32_t compression, uint32_t colortype, uint8_t resize) {
  static const struct {
    int32_t compression;
    const char* kind;
  } kKinds[] = {{0, "raw"},
                {1, "rle"},
                {6, "jpeglossless"},
                {100, "jpgprocess1HQ"},
                {90, "jpgprocess1MQ"},
                {80, "jpgprocess1LQ"},
                {2, "jpeg2000lossless"},
                {3, "jpeg2000HQ"},
                {4, "jpeg2000MQ"},
                {5, "jpeg2000LQ"}};
  // Every name is a constant, made once.
  static const std::vector<std::string> kNames = [] {
    // The nesting order here fixes the index used in the lookup: four names per kind, colour
    // before grey, uncropped before cropped.
    std::vector<std::string> names;
    for (const auto& k : kKinds)
      for (const char* colour : {"_color", "_gray"})
        for (const char* crop : {"", "_resize"}) names.push_back(std::string(k.kind) + colour + crop + ".dcm");
    return names;
  }();
  // The row's position counts, not the compression value. Compression 6 is row 2, so with
  // colortype 2 and resize 1 the index is 2 * 4 + 2 + 1 = 11, jpeglossless_gray_resize.dcm. The
  // pointer stays valid because the names are static.
  if ((colortype != 1 && colortype != 2) || resize > 1) return nullptr;
  for (size_t i = 0; i < sizeof(kKinds) / sizeof(kKinds[0]); ++i)
    if (kKinds[i].compression == compression) return kNames[i * 4 + (colortype - 1) * 2 + resize].c_str();
  return nullptr;
}

bool DcmShareData::AddRef() {
  // Refused at the maximum, since wrapping to 0 would make an object in use look unreferenced.
  if (m_refCount == 0xFFFFFFFFu) return false;
  ++m_refCount;
  return true;
}

bool DcmShareData::Release() {
  // Share data with no reference taken is not deleted here; it needs an AddRef first. After the
  // last release the object is gone, so it must have been created with new and must not be touched
  // again.
  if (m_refCount == 0) return false;
  if (--m_refCount == 0) delete this;
  return true;
}

const DcmStatus* DcmShareData::FillDataset(DcmItem& item) {
  const DcmStatus* result = &DCM_NORMAL;
  const int32_t images = GetImageNum();
  for (int32_t i = 0; i < images; ++i) {
    DcmDataset* ds = GetImageDataset(i);
    if (!ds) continue;
    // Each removal shortens the dataset, so the next element is again number 0. Elements are
    // detached before insertion so that deleting the emptied dataset does not destroy those now
    // held by the item.
    while (ds->Card() > 0) {
      DcmElement* e = ds->GetElement(0);
      ds->Remove(e->GetTag());
      result = &item.Insert(e, false);
      // An element the item already holds stays with it; the refused one goes.
      if (*result != DCM_NORMAL) delete e;
    }
    delete ds;
  }
  return result;
}
