#include "zivudid/component/imaging/views/HVolumeParaAreas.h"

#include "zivudid/component/imaging/views/HImageParameterItem.h"

HVolumePreviewParaArea::HVolumePreviewParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                                               const HVolumePreviewParaAreaSpec& spec, HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_volumeSpec(spec) {
  (void)proxy;
  const HValueItemLayout* layouts[] = {&m_volumeSpec.valueItem1, &m_volumeSpec.cItem,      &m_volumeSpec.bItem,
                                       &m_volumeSpec.mItem,      &m_volumeSpec.valueItem2, &m_volumeSpec.valueItem3};
  for (int32_t i = 0; i < 6; ++i) EnsureValueItem(this, m_rows[i], *layouts[i]);
}

HVolumePreviewParaArea::~HVolumePreviewParaArea() {
  for (HValueItem*& row : m_rows) {
    delete row;
    row = nullptr;
  }
}

int32_t HVolumePreviewParaArea::GetRowCount() const {
  int32_t n = 0;
  for (const HValueItem* row : m_rows) n += row != nullptr;
  return n;
}
