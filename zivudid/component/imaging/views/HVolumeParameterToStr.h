#pragma once
// The texts of the volume parameters, one holder for every screen that shows
// them: the function catalogue's capture-mode, display-format, quality,
// scan-type and VOI items, and the volume layouts' parameter blocks. The
// tables keep their source texts and translate at each conversion, so a
// language chosen later shows at once.
#include <cstdint>
#include <string>

#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"
#include "zivudid/framework/arch/HParamToStr.h"

// The view a volume value selects: "3D" for none, else A, B, C in turn.
class HVolumeRenderSelectToStrABCD : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

class HVolumeParameterToStr {
 public:
  static const HVolumeParameterToStr& GetInstance();
  virtual ~HVolumeParameterToStr() = default;
  HVolumeParameterToStr(const HVolumeParameterToStr&) = delete;
  HVolumeParameterToStr& operator=(const HVolumeParameterToStr&) = delete;

  // The converted text of a value, owned by the caller's string.
  static std::string Text(const HParamToStr& converter, int32_t value);

 private:
  HVolumeParameterToStr() = default;
  static constexpr const char* kTexts[13] = {"Static 3D",
                                             "4D",
                                             "Freehand 3D",
                                             "Volume Render Display Format Single",
                                             "Volume Render Display Format Dual",
                                             "Volume Render Display Format Quad",
                                             "Volume Quality Low2",
                                             "Volume Quality Low1",
                                             "Volume Quality Mid",
                                             "Volume Quality High1",
                                             "Volume Quality High2",
                                             "Linear_Scan",
                                             "Fan"};

 public:
  const HStrArrayToStr CaptureModeText{3, kTexts};
  const HStrArrayToStr DisplayFormatText{3, kTexts + 3};
  const HStrArrayToStr QualityText{5, kTexts + 6};
  const HStrArrayToStr ScanTypeText{2, kTexts + 11};
  const HVolumeRenderAdjutingVoiToStr AdjustVoiText{};
  const HVolumeRenderSelectToStrABCD SelectText{};
};
