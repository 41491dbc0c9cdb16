#pragma once
// The volume preview's values beside the B image while the volume panel
// previews a scan: its rows stand where the description puts them; their
// values come with the volume imaging.
#include <cstdint>

#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"

// The volume preview panel, and the object whose preview comes (2241) and
// goes (2408).
constexpr int32_t VOLUME_PREVIEW_PANEL_ID = 3524;
constexpr int32_t VOLUME_PREVIEW_ID = 3521;
constexpr int32_t VOLUME_CHANGE_PREVIEW_ON = 2241;
constexpr int32_t VOLUME_CHANGE_PREVIEW_OFF = 2408;

class HVolumePreviewParaArea : public HParaArea {
 public:
  HVolumePreviewParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                         const HVolumePreviewParaAreaSpec& spec, HDockGraphGroup* dock);
  ~HVolumePreviewParaArea() override;
  const char* GetClassName() const override { return "HVolumePreviewParaArea"; }
  void RefreshValues() override {}
  int32_t GetRowCount() const;

 private:
  HVolumePreviewParaAreaSpec m_volumeSpec;
  HValueItem* m_rows[6] = {};
};
