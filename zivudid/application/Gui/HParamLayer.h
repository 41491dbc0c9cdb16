#pragma once
// The parameter layer (object 867): everything around the image that is not
// the image: header and footer bands, help bar, hospital name, the patient
// line with operator and accession number, date and time, the hospital logo,
// the frame of the thumbnail strip and the short-lived volume indicator. It
// also keeps the system tool bar's USB button in step with USB storage and
// raises the brightness and contrast indicators. Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/simulator/HLayer.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HCtrlAbstractFactory;
class HImage;
class HPatientRecord;

enum HParamLayerMail : int32_t {
  PARAM_MAIL_USB_ARRIVED = DEVICE_MAIL_ARRIVAL,
  PARAM_MAIL_USB_REMOVED = DEVICE_MAIL_REMOVAL,
  PARAM_MAIL_PATIENT_RECORD_COPY = 1301,
  PARAM_MAIL_PATIENT_TEXT = 1315,
  PARAM_MAIL_OPERATOR_TEXT = 1316,
  PARAM_MAIL_ACCESSION_TEXT = 1317,
  PARAM_MAIL_VOLUME_A = SPECTRUM_SHOWN_VOLUME,
  PARAM_MAIL_VOLUME_B = SPECTRUM_SHOWN_TDI_VOLUME,
  PARAM_MAIL_MUTE_A = SPECTRUM_SHOWN_SOUND,
  PARAM_MAIL_MUTE_B = SPECTRUM_SHOWN_TDI_SOUND,
  PARAM_MAIL_PATIENT_RECORD = 4379,
  PARAM_MAIL_REMOVE_ADJUST = 20716,
};

// Widget ids of the layer that other objects click or address.
enum HParamLayerIds : int32_t {
  PARAM_ID_HEADER = 20480,
  PARAM_ID_FOOTER = 20481,
  PARAM_ID_HOSPITAL = 850,
  PARAM_ID_PATIENT = 868,
  PARAM_ID_OPERATOR = 866,
  PARAM_ID_ACCESSION = 832,
  PARAM_ID_LOGO = 928,
  PARAM_ID_VOLUME = 890,
  PARAM_ID_DATE = 2490,
  PARAM_ID_TIME = 2491,
  PARAM_ID_USB_SPOT = 0x8000,
};

// A volume level with its icon and percentage, gone 1.5 s after the last
// level it was given.
class HVolumeDispCtrl : public HProgressWithIcon {
 public:
  static constexpr int32_t kNotifyHide = 2576;

  HVolumeDispCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* iconName);
  ~HVolumeDispCtrl() override;
  void OnMail(HMessage& record) override;
  bool IsSounding() const { return m_sounding; }
  int32_t GetElapsed() const { return m_elapsed; }
  bool IsExpired() const { return m_elapsed > m_hideAfter; }

 private:
  void SetLevel(intptr_t level);
  int32_t m_hideAfter = 150;
  int32_t m_elapsed = 0;
  bool m_sounding;
  // Told to the parent once: the parent deletes the indicator on that notice.
  bool m_hideNotified = false;
};

// The built-in display's brightness (338) or contrast (339) level out of
// the board's 20 steps, with its caption; once more than a second and a
// half of idle time has passed since its last level it asks the layer to
// take it away.
class HLcdDispCtrl : public HProgressWithIcon {
 public:
  static constexpr int32_t kBrightnessId = 338, kContrastId = 339, kSteps = 20, kHideAfter = 150;
  HLcdDispCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* name);
  ~HLcdDispCtrl() override;
  const char* GetClassName() const override { return "HLcdDispCtrl"; }
  void OnMail(HMessage& record) override;
  int32_t GetElapsed() const { return m_elapsed; }

 private:
  int32_t m_elapsed = 0;
  bool m_removeAsked = false;
};

class HParamLayer : public HLayer {
 public:
  HParamLayer(HObject* parent, int32_t id);
  ~HParamLayer() override;
  const char* GetClassName() const override { return "HParamLayer"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // Second-phase set-up once the presets are loaded.
  void Init();
  void RefreshLogoAndHospital();

  HColorChangableWidget* GetPatientInfo() const { return m_patientInfo; }
  HColorChangableWidget* GetOperatorName() const { return m_operatorName; }
  HColorChangableWidget* GetAccessionNumber() const { return m_accessionNumber; }
  HColorChangableWidget* GetHospitalName() const { return m_hospitalName; }
  HColorChangableWidget* GetThumbCaption() const { return m_thumbCaption; }
  HColorChangableWidget* GetStripRightLine() const { return m_stripRightLine; }
  HPicture* GetLogoPicture() const { return m_logoPicture; }
  HVolumeDispCtrl* GetVolumeA() const { return m_volume[0]; }
  HVolumeDispCtrl* GetVolumeB() const { return m_volume[1]; }
  HDateCtrl* GetDateCtrl() const { return m_dateCtrl; }

 private:
  HColorChangableWidget* MakeText(int32_t id, const char* prefix, bool ownTextColour);
  HColorChangableWidget* MakeBand(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t textColour, uint32_t backColour);
  HColorChangableWidget* MakeLine(int32_t x, int32_t y, int32_t width, int32_t height);
  void BuildThumbnailFrame();
  void ShowHospitalName(bool applicationRunning);
  void UpdatePatientTexts(uint16_t param, const HPatientRecord* record);
  void AddUsbToolButton();
  void ShowVolumeLevel(int32_t which, HMessage& record);
  void ShowVolumeMute(int32_t which, HMessage& record);
  void CreateVolume(int32_t which, bool sounding);
  void DeleteVolume(int32_t which);
  void ShowDisplayAdjust(HMessage& record);

  HCtrlAbstractFactory* m_factory;
  HColorChangableWidget* m_patientInfo = nullptr;
  HColorChangableWidget* m_operatorName = nullptr;
  HColorChangableWidget* m_accessionNumber = nullptr;
  HColorChangableWidget* m_helpBar = nullptr;
  HColorChangableWidget* m_thumbCaption = nullptr;
  HColorChangableWidget* m_captionTopLine = nullptr;
  HColorChangableWidget* m_stripTopLine = nullptr;
  HColorChangableWidget* m_captionRightLine = nullptr;
  HColorChangableWidget* m_stripLeftLine = nullptr;
  HColorChangableWidget* m_stripBottomLine = nullptr;
  HColorChangableWidget* m_stripRightLine = nullptr;
  HLabel* m_usbSaveSpot = nullptr;
  HDateCtrl* m_dateCtrl = nullptr;
  HTimeCtrl* m_timeCtrl = nullptr;
  HColorChangableWidget* m_hospitalName = nullptr;
  HPicture* m_logoPicture = nullptr;
  std::unique_ptr<HImage> m_logoImage;
  // Indicator A (first volume channel) and B (second).
  HVolumeDispCtrl* m_volume[2] = {nullptr, nullptr};
  int32_t m_volumeLevel[2] = {0, 0};
};
