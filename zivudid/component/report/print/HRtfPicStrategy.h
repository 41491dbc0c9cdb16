#pragma once
// How the RTF export encodes the pixels of a picture: as JPEG data, which
// the export writes in hexadecimal inside the picture's group.
#include <cstdint>

#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

class HDIB;

class HRtfPicStrategy {
 public:
  virtual ~HRtfPicStrategy() = default;
  // The encoded bytes of a picture (held until ReleaseEncoded); null when it
  // cannot be encoded.
  virtual const uint8_t* Encode(const HDIB& image) = 0;
  virtual int64_t GetEncodedSize() const = 0;
  virtual void ReleaseEncoded() = 0;

  // 1: the pictures are written as JPEG data.
  int32_t mode = 1;
};

class HRtfPicAsJpgStrategy : public HRtfPicStrategy {
 public:
  HRtfPicAsJpgStrategy() { mode = 1; }
  const uint8_t* Encode(const HDIB& image) override;
  int64_t GetEncodedSize() const override { return held ? static_cast<int64_t>(encoded.size()) : 0; }
  void ReleaseEncoded() override;

 private:
  HJpgFileInRam jpeg;
  HPhotoBuffer encoded;
  bool held = false;
};
