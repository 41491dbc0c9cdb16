#pragma once
// Pictures of a report. A picture from a file keeps only its path and
// nominal size while the document waits and holds its pixels only between
// Load and Unload, which every consumer pairs around each use; a picture made
// from pixels in memory owns a copy of them from construction on.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/report/print/HGlyph.h"

class HPhotoFile;

class HPictureGlyph : public HGlyph {
 public:
  // From pixels: the DIB's pixels are copied (the DIB stays the caller's);
  // the path becomes the decimal text of a process-wide running count.
  HPictureGlyph(HGlyphContainer* parent, const HDIB* dib, double widthPercent, double marginLeftRight,
                double marginTopBottom);
  // From a file: the nominal size stands until a load replaces it.
  HPictureGlyph(HGlyphContainer* parent, const std::string& path, int32_t width, int32_t height, int32_t bitCount,
                double widthPercent, double marginLeftRight, double marginTopBottom);
  HPictureGlyph(HGlyphContainer* parent, const std::string& path, int32_t width, int32_t height, int32_t bitCount,
                double widthPercent, double marginLeft, double marginRight, double marginTop, double marginBottom);
  ~HPictureGlyph() override;
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitPicture(this); }
  // True when dib then describes a usable image.
  virtual bool Load() { return true; }
  virtual bool Unload() { return true; }
  void SetWidthPercent(double value) { widthPercent = value; }

  // At least 1 x 1, 8, 24 or 32 bits, and pixels present.
  bool IsUsable() const;
  bool HasPixels() const { return dib.GetBits() != nullptr; }

  std::string path;
  HDIB dib;
  double widthPercent = 0;
  double marginLeft = 0;
  double marginRight = 0;
  double marginTop = 0;
  double marginBottom = 0;
  std::unique_ptr<HLargeBuffer> pixelBuffer;
};

// BMP, JPEG, TIFF, PNG and GIF files, read by the picture file of their extension.
class HBmpPictureGlyph : public HPictureGlyph {
 public:
  using HPictureGlyph::HPictureGlyph;
  ~HBmpPictureGlyph() override;
  bool Load() override;
  bool Unload() override;
  bool IsLoaded() const { return loaded; }
  bool HasReader() const { return reader != nullptr; }

 private:
  bool loaded = false;
  HPhotoFile* reader = nullptr;
};

// Pictures decoded by an image factory into a pixel holder of their own:
// DICOM files and the program's own image files.
class HDecodedPictureGlyph : public HPictureGlyph {
 public:
  using HPictureGlyph::HPictureGlyph;
  ~HDecodedPictureGlyph() override;
  bool Load() override;
  bool Unload() override;
  bool IsLoaded() const { return loaded; }

 protected:
  virtual bool Decode(const char* file, HDIB& picture, HLargeBuffer& holder) = 0;

 private:
  void Release();
  bool loaded = false;
  HLargeBuffer pixels;
};

class HDcmPictureGlyph : public HDecodedPictureGlyph {
 public:
  using HDecodedPictureGlyph::HDecodedPictureGlyph;

 protected:
  bool Decode(const char* file, HDIB& picture, HLargeBuffer& holder) override;
};

class HFrmPictureGlyph : public HDecodedPictureGlyph {
 public:
  using HDecodedPictureGlyph::HDecodedPictureGlyph;

 protected:
  bool Decode(const char* file, HDIB& picture, HLargeBuffer& holder) override;
};

// The kind of picture glyph that loads a file: the program's own frame
// files, DICOM files, and every other picture file as a bitmap.
enum class PictureGlyphKind { Bitmap, Frames, Dicom };
// By the file name's extension, in any case: SFR and MFR frames, DCM DICOM,
// anything else a bitmap (whose load fails when no reader knows it).
PictureGlyphKind PictureKindOfFile(const std::string& path);
// A picture of that kind from the file, with its nominal size and margins.
HPictureGlyph* NewFilePictureGlyph(PictureGlyphKind kind, HGlyphContainer* parent, const std::string& path,
                                   int32_t width, int32_t height, int32_t bitCount, double widthPercent,
                                   double marginLeft, double marginRight, double marginTop, double marginBottom);
