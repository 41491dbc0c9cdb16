#pragma once
// The machine-wide settings that belong to no exam mode: the general user
// settings (object 272, "General.PSD") and the system settings of the
// imaging side (object 906, "System.PSD"). Readers and writers go through
// mails; whole records are exchanged by mails 23563 and 23595, so the field
// order and widths below are part of that interface.
#include <cstdint>

#include "zivudid/application/preset/HPresetFields.h"

struct GeneralPresetRecord {
  uint8_t titleShowSex;
  uint8_t titleShowAge;
  uint8_t titleShowExamText;
  uint8_t titleShowId;
  uint8_t titleShowName;
  uint8_t showHospitalName;
  int32_t patientChoiceA;
  int32_t patientChoiceB;
  int32_t generalChoiceC;
  int32_t generalMinutes;
  uint8_t screenSaverEnabled;
  uint8_t standbyEnabled;
  int32_t screenSaverMinutes;
  int32_t standbyMinutes;
  uint8_t packedHigh;
  uint8_t packedLow;
  int32_t commentChoiceA;
  int32_t commentChoiceB;
  uint8_t commentFlag;
  int32_t patientKeyAction;
  uint8_t confirmEndExam;
  uint8_t examFlagB;
  uint8_t autoStartExam;
  uint8_t examFlagD;
  uint8_t endExamDicomSend;
  uint8_t patientDialogFocus;
  int32_t screenLayout;
  float cineSaveSeconds;
  int32_t cineSaveCycles;
  int32_t generalChoiceE;
  int32_t jpegQualityLevel;
  int32_t generalChoiceF;
  uint8_t printOnSave;
  uint8_t dicomStoreOnSave;
  uint8_t dicomPrintOnSave;
  uint8_t dicomStoreOtherOnSave;
  int32_t logAutoUpload;
  int32_t operationLogEnabled;
  int32_t heightWeightUnit;  // 0 metric, 1 English
  int32_t raceFormula;
  uint8_t vgaSwitch;
  uint8_t wideScreen;
  int32_t fontSize;  // 0 large, 1 small, 2 medium
  int32_t arrowSize;
};
// The record as the store's mail names it.
using General_Preset_Data = GeneralPresetRecord;
static_assert(sizeof(GeneralPresetRecord) == 120, "the general page compares copies of this record");

struct SystemPresetRecord {
  int32_t defaultSpecies;
  int16_t defaultProbe;
  uint8_t probeStartFlag;
  int32_t frozenImageTool;
  int32_t steeringIndependent;
  uint8_t steerAutoInvert;
  int32_t systemChoiceA;
  int16_t systemChoiceB;
  int32_t zoomMode;
  int32_t systemChoiceC;
  uint8_t wideViewAxis;
};
// The record as the store's mail names it.
using System_Preset_Data = SystemPresetRecord;
static_assert(sizeof(SystemPresetRecord) == 40, "the system pages exchange this record whole");

enum HSettingsMail : int32_t {
  MAIL_GENERAL_RECORD = 23563,
  // Fields of the general record (op 9 asks, 24 too; the store's field table
  // gives each its bounds): what the title shows of the patient, the
  // hospital name, the screen saver's and standby's switches and minutes.
  MAIL_GENERAL_TITLE_SHOW_SEX = 24070,
  MAIL_GENERAL_TITLE_SHOW_AGE = 24069,
  MAIL_GENERAL_TITLE_SHOW_EXAM_TEXT = 23564,
  MAIL_GENERAL_TITLE_SHOW_ID = 24067,
  MAIL_GENERAL_TITLE_SHOW_NAME = 24068,
  MAIL_GENERAL_SHOW_HOSPITAL_NAME = 23565,
  MAIL_GENERAL_SCREEN_SAVER_ON = 23585,
  MAIL_GENERAL_STANDBY_ON = 23586,
  MAIL_GENERAL_SCREEN_SAVER_MINUTES = 23587,
  MAIL_GENERAL_STANDBY_MINUTES = 23588,
  MAIL_GENERAL_CINE_SECONDS = 23644,
  MAIL_GENERAL_CINE_CYCLES = 23645,
  MAIL_GENERAL_CINE_RECORD = 23646,
  MAIL_GENERAL_PACKED = 23668,
  MAIL_SYSTEM_RECORD = 23595,
  MAIL_SYSTEM_DEFAULT_PROBE = 23653,
};

// The probe used when no probe is installed.
constexpr int16_t kFallbackProbeId = 147;

class HGeneralPresetServer : public HFieldTableServer {
 public:
  HGeneralPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  void OnBlockRead() override;
  void SetDefaults() override;
  const GeneralPresetRecord& Record() const { return m_record; }
  // The bounds of the cine lengths the record keeps.
  static constexpr float kFewestCineSeconds = 1.0f, kMostCineSeconds = 60.0f;
  static constexpr int32_t kFewestCineCycles = 1, kMostCineCycles = 16;

 private:
  // The stored cine seconds, put back within their bounds first.
  float& CineSeconds();
  GeneralPresetRecord m_record{};
};

class HSystemPresetServer : public HFieldTableServer {
 public:
  HSystemPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  void OnBlockRead() override;
  void SetDefaults() override;
  const SystemPresetRecord& Record() const { return m_record; }

 private:
  SystemPresetRecord m_record{};
};

// Saves on mail 23297 and then tells the subscribers of mail 4673 to read the
// settings again; shared by the stores that announce their saves.
bool SaveAndAnnounce(HDataServerBase& store);

// The first installed probe, or the fallback probe when none is installed.
int16_t FirstInstalledProbe();
