#pragma once
// Small machine settings that belong to no other store: panel key volume and
// lighting, trackball speed, touch-pad volume, a serial line speed and the
// video recorder's selections (object 904, "Other.PSD"). The record is
// exchanged whole by mail 23620 and compared byte for byte by its page.
#include <cstdint>

#include "zivudid/application/preset/HPresetFields.h"

struct OtherPresetRecord {
  int32_t optionSwitch;
  int32_t optionChoice;
  int32_t lineSpeed;
  int16_t keyVolume;
  int16_t touchpadVolume;
  int32_t keyLightness;
  int32_t trackballSpeed;
  int32_t panelLevel;
  int32_t videoSelection;
  int32_t audioSelection;
};
// The record as the store's mail names it.
using Other_Preset_Data = OtherPresetRecord;
static_assert(sizeof(OtherPresetRecord) == 36, "the fields lie back to back");

constexpr int32_t MAIL_OTHER_RECORD = 23620;
constexpr int32_t OtherLineSpeeds[] = {1200, 2400, 4800, 9600, 19200};

class HOtherPresetServer : public HFieldTableServer {
 public:
  HOtherPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  void OnBlockRead() override;
  void SetDefaults() override;
  const OtherPresetRecord& Record() const { return m_record; }

 private:
  void HandleFieldMail(HMessage& record);
  OtherPresetRecord m_record{};
};
