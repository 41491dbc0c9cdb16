/*
 * Manages where a report picture's pixels live: in a copy made at construction, in a file reader,
 * or in a holder filled by an image factory. Whichever it is, consumers see the pixels through
 * dib, and the file-based kinds clear its bits when the memory behind them goes. Their Load
 * returns at once if the picture is already loaded and counts a picture that fails IsUsable as a
 * failed load, undoing what it had done. The functions at the end pick the class from a file
 * name's extension.
 */
#include "zivudid/component/report/print/HPictureGlyph.h"

#include <cctype>
#include <cstring>

#include "zivudid/component/dicom/dicomapp/src/HDicomImageFactory.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {

// Names pictures made from pixels; they have no file to be known by.
int32_t g_pictureCount = 0;

}  // namespace

// The count is raised before use, so the first such picture is named "1". Distinct names matter
// because HPrintViewPage finds its zoomed pictures by path and size, and skips a picture whose
// path is empty.
HPictureGlyph::HPictureGlyph(HGlyphContainer* p, const HDIB* source, double width, double leftRight,
                             double topBottom)
    : HGlyph(p),
      path(std::to_string(++g_pictureCount)),
      widthPercent(width),
      marginLeft(leftRight),
      marginRight(leftRight),
      marginTop(topBottom),
      marginBottom(topBottom) {
  // Without a source the glyph keeps its name and margins, and pixelBuffer stays null, which the
  // destructor checks for.
  if (!source) return;
  const int64_t size = source->ImageSize();
  pixelBuffer = std::make_unique<HLargeBuffer>();
  if (size > 0 && AllocBuffer(*pixelBuffer, static_cast<size_t>(size))) {
    pixelBuffer->inUse = 1;
    if (source->GetBits()) std::memcpy(pixelBuffer->data, source->GetBits(), static_cast<size_t>(size));
  }
  dib.SetWidth(source->GetWidth());
  dib.SetHeight(source->GetHeight());
  dib.SetBitCount(source->GetBitCount());
  // dib points into pixelBuffer and has no copy of its own, so the buffer must stay until the
  // glyph goes.
  dib.SetBits(static_cast<uint8_t*>(pixelBuffer->data));
}

HPictureGlyph::HPictureGlyph(HGlyphContainer* p, const std::string& file, int32_t width, int32_t height,
                             int32_t bitCount, double widthPct, double leftRight, double topBottom)
    : HPictureGlyph(p, file, width, height, bitCount, widthPct, leftRight, leftRight, topBottom, topBottom) {}

HPictureGlyph::HPictureGlyph(HGlyphContainer* p, const std::string& file, int32_t width, int32_t height,
                             int32_t bitCount, double widthPct, double left, double right, double top, double bottom)
    : HGlyph(p),
      path(file),
      widthPercent(widthPct),
      marginLeft(left),
      marginRight(right),
      marginTop(top),
      marginBottom(bottom) {
  dib.SetWidth(width);
  dib.SetHeight(height);
  dib.SetBitCount(bitCount);
}

HPictureGlyph::~HPictureGlyph() {
  // The pixel memory is given back explicitly, before the unique_ptr deletes the HLargeBuffer
  // object itself.
  if (pixelBuffer) FreeBuffer(*pixelBuffer);
}

bool HPictureGlyph::IsUsable() const {
  const int32_t b = dib.GetBitCount();
  return dib.GetWidth() >= 1 && dib.GetHeight() >= 1 && (b == 8 || b == 24 || b == 32) && dib.GetBits();
}

// The qualified name spells out that this class's Unload runs; in a destructor a virtual call
// would not reach a further derived override either.
HBmpPictureGlyph::~HBmpPictureGlyph() { HBmpPictureGlyph::Unload(); }

bool HBmpPictureGlyph::Load() {
  if (loaded) return true;
  reader = CreatePhotoFileByExtension(path.c_str());
  if (!reader) return false;
  if (!reader->Load(path.c_str())) {
    delete reader;
    reader = nullptr;
    return false;
  }
  // The reader is kept for as long as the picture is loaded; Unload deletes it and clears the
  // dib's bits in the same step.
  reader->GetDib(dib);
  // Must be set before the check below: Unload does nothing while loaded is false, and the reader
  // of an unusable picture would stay allocated.
  loaded = true;
  if (!IsUsable()) {
    Unload();
    return false;
  }
  return true;
}

bool HBmpPictureGlyph::Unload() {
  if (loaded) {
    delete reader;
    reader = nullptr;
    // Only the bits are cleared. Width, height and bit count keep the values of the loaded file.
    dib.SetBits(nullptr);
    loaded = false;
  }
  return true;
}

HDecodedPictureGlyph::~HDecodedPictureGlyph() { Release(); }

// Does not look at loaded, so that it can also free a holder that a failed Decode has partly
// filled.
void HDecodedPictureGlyph::Release() {
  FreeBuffer(pixels);
  pixels.inUse = 0;
  dib.SetBits(nullptr);
  loaded = false;
}

bool HDecodedPictureGlyph::Load() {
  if (loaded) return true;
  loaded = Decode(path.c_str(), dib, pixels);
  if (loaded && IsUsable()) return true;
  // Whatever a failed attempt left in the holder goes with it.
  Release();
  return false;
}

bool HDecodedPictureGlyph::Unload() {
  if (loaded) Release();
  return true;
}

bool HDcmPictureGlyph::Decode(const char* file, HDIB& picture, HLargeBuffer& holder) {
  return HDicomImageFactory().Load(file, picture, holder);
}

bool HFrmPictureGlyph::Decode(const char* file, HDIB& picture, HLargeBuffer& holder) {
  return HSysImageFactory().Load(file, picture, holder);
}

PictureGlyphKind PictureKindOfFile(const std::string& path) {
  // The last dot counts: "scan.01.dcm" gives "DCM". A name without a dot gives an empty extension
  // and ends up as a bitmap.
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext == "SFR" || ext == "MFR") return PictureGlyphKind::Frames;
  if (ext == "DCM") return PictureGlyphKind::Dicom;
  return PictureGlyphKind::Bitmap;
}

HPictureGlyph* NewFilePictureGlyph(PictureGlyphKind kind, HGlyphContainer* parent, const std::string& path,
                                   int32_t width, int32_t height, int32_t bitCount, double widthPercent,
                                   double marginLeft, double marginRight, double marginTop, double marginBottom) {
  switch (kind) {
    case PictureGlyphKind::Frames:
      return new HFrmPictureGlyph(parent, path, width, height, bitCount, widthPercent, marginLeft, marginRight,
                                  marginTop, marginBottom);
    case PictureGlyphKind::Dicom:
      return new HDcmPictureGlyph(parent, path, width, height, bitCount, widthPercent, marginLeft, marginRight,
                                  marginTop, marginBottom);
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration.
    case PictureGlyphKind::Bitmap:
      break;
  }
  return new HBmpPictureGlyph(parent, path, width, height, bitCount, widthPercent, marginLeft, marginRight,
                              marginTop, marginBottom);
}
