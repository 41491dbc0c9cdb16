#pragma once
// The volume images' records in the tagged data sets of image and cine
// files: each record is a group with the caller's tag holding its values
// under fixed tags, every number little-endian, bools one byte. A write is
// true only when every element was added; a read fills what it finds and is
// true only when everything it needs was there, each value of its own size.
#include <cstdint>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumePreviewImage.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"

class HElement;

// The texture settings: tag 1 the mode, 7 the set, a group per setting
// group (set 0: modes 0 to 3 under tags 2, 4, 3, 5; set 1 under 8, 10, 9,
// 11), inside it the nine words under tags 1 to 9 (the on flag, tag 4, one
// byte). A read is true once the mode and set 0's four groups were there.
bool WriteTextureRecord(const HVolumeTextureRecord& record, HElement* parent, int32_t tag);
bool ReadTextureRecord(HVolumeTextureRecord& record, HElement* parent, int32_t tag);

// Tags 1 to 31; the VOI's two points (30, 31) are read when there but are
// never missed. A colour count read is kept within the table.
bool WriteRenderParaRec(const HVolumeRenderParaRec& record, HElement* parent, int32_t tag);
bool ReadRenderParaRec(HVolumeRenderParaRec& record, HElement* parent, int32_t tag);

// Tags 1 to 12, 15, 16 and 18, then the B values as B's own record under
// tag 17.
bool WriteImgParaRec(const HVolumeImgParaRec& record, HElement* parent, int32_t tag);
bool ReadImgParaRec(HVolumeImgParaRec& record, HElement* parent, int32_t tag);

// The rendered volume's records as an own image file keeps them: taken from
// the render image on a save, given back to it in review (the capture's
// values, then the render record through every parameter, then the scene's
// turn when the file kept a scene).
class HVolumeFileRecords : public HCineVolumeRecords {
 public:
  HVolumeRenderParaRec render;
  HVolumeImgParaRec image;
  bool TakeFrom(const HImg& from) override;
  bool GiveTo(HImg& to) const override;
  bool WriteRender(HElement* parent, int32_t tag) const override { return WriteRenderParaRec(render, parent, tag); }
  bool WriteImage(HElement* parent, int32_t tag) const override { return WriteImgParaRec(image, parent, tag); }
  bool ReadRender(HElement* parent, int32_t tag) override { return ReadRenderParaRec(render, parent, tag); }
  bool ReadImage(HElement* parent, int32_t tag) override { return ReadImgParaRec(image, parent, tag); }
  // Files holding a volume are read from then on.
  static void Install();
};
