#pragma once
// The patient side's process-wide settings: what the patient application
// read from the configuration and the preset stores at its start, for the
// patient manager, the archive, the DICOM toolkit and the patient screens
// to read directly. The application thread fills it; nothing resets it.
#include <cstdint>
#include <string>
#include <vector>

// The preset stores' answers the patient screens ask for: the general
// store's automatic patient IDs (1 = on) and the system store's default
// species.
constexpr int32_t kAutoIdSettingMail = 23575, kDefaultSpeciesSettingMail = 1141;

struct PatientAppSettings {
  int32_t registrationOption = 0;
  int32_t localeSetting51 = 0;
  // 2 when the locale store answers anything but 0, else 0.
  int32_t localeSetting23604 = 0;
  int32_t localeSetting24065 = 0;
  // How a new exam is entered: 1 the registration, 2 the worklist, any
  // other value the exam at once.
  int32_t newExamEntryMode = 0;
  // The network adapter's hardware address as twelve upper-case hex digits.
  std::string machineAddressText;
  bool generalSetting23574 = false;
  bool confirmEndExam = false;
  bool autoPatientId = false;
  // The structured-report kinds offered to the DICOM jobs.
  std::vector<int32_t> srKinds;
  std::string productWord;
  int32_t mfrFileType = 2, stillFileType = 1, clipFileType = 23, pictureFileType = 0;
  std::string localeText23610, maintText570, maintText572;
  // The DICOM local settings' first two texts (AE title, host).
  std::string dicomLocalText1, dicomLocalText2;
  std::string softwareVersion;
  bool localSettingsLoaded = false;
  int32_t systemImageSetting = 0;
  std::string patientDataFolder, patientDbDefaultDir, patientDbBackupPath;
  // Left, top, right, bottom of what a still captures.
  int32_t saveArea[4] = {0, 0, 1368, 768};
  float diskDeadLineMB = 1.0f, diskStartWarning = 0.1f, diskNewExamWarning = 0.01f;
  // What a save into the exam is handed on to.
  bool autoPrintAfterSave = false, autoDicomPrintStill = false, autoDicomStoreStill = false,
       autoDicomStoreCine = false;

  static PatientAppSettings& Instance();
};

// Copies the software version into the buffer when it is given and its
// length (characters with the terminating zero) holds the whole text; the
// length is set to the text's length in any case. False when not copied.
bool GetSoftwareVersion(char* buffer, int32_t& length);
