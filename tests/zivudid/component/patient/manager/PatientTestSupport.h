#pragma once
// The patient manager's tests: a drive tree with the database host
// installed, and stand-ins for the screens, the file writers and the DICOM
// side that record what the manager asks of them.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFile.h"

class RecordingReporter : public HInfoHandlerStrategy {
 public:
  void ShowMessage(const char* text, const char*) override { messages.emplace_back(text ? text : ""); }
  bool Confirm(const char* text, const char*, const char*, const char*) override {
    questions.emplace_back(text ? text : "");
    return answer;
  }
  void ShowWarning(const char* text) override { warnings.emplace_back(text ? text : ""); }
  void ShowError(const char* text) override { errors.emplace_back(text ? text : ""); }

  bool answer = true;
  std::vector<std::string> messages, questions, warnings, errors;
};

class RecordingFace : public HPatientManagerInterface {
 public:
  bool CommitPendingDicom() override {
    ++flushes;
    return true;
  }
  int32_t GetCurrentExamType() override { return 4; }
  void OpenRegistration() override { ++registrations; }
  void PublishExamClosing() override { ++closing; }
  void PublishExamClosingToScreens() override { ++resets; }
  void PublishExamStateChanged() override { ++changing; }
  void PostFetusCount(int32_t count) override { fetusCounts.push_back(count); }
  bool IsAutoSendEnabled() override { return !autoSendTo.empty(); }
  const char* GetAutoSendDestination() override { return autoSendTo.c_str(); }
  void AutoSend(const HPatientQueryRecord& record, const char* destination) override {
    autoSent.push_back(record.files.empty() ? "" : record.files[0]);
  }

  int32_t flushes = 0, registrations = 0, closing = 0, resets = 0, changing = 0;
  std::vector<int32_t> fetusCounts;
  std::string autoSendTo;
  std::vector<std::string> autoSent;
};

// Writes small files for the strategies, as the image store would.
class TestFileHandlers : public HPatientFileHandlerInterface {
 public:
  static bool WritePicture(const char* path, int32_t l, int32_t t, int32_t r, int32_t b) {
    lastRect = {l, t, r, b};
    return WriteBytes(path, "picture");
  }
  static bool WriteBytes(const char* path, const std::string& bytes) {
    HFile f;
    const bool ok = f.Open(path, HFile::MODE_CREATE_TRUNCATE) &&
                    f.Write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
    return f.Close() && ok;
  }
  bool FindFileFunction(int32_t type, int32_t mode, int32_t& receiver, intptr_t& second) override {
    if (mode != 0 || (type != 0 && type != 14)) return false;
    receiver = 1;
    second = reinterpret_cast<intptr_t>(&WritePicture);
    return true;
  }
  bool CanSaveToHostArchive(int32_t) override { return true; }
  bool CanSaveToUsb(int32_t) override { return true; }
  bool SaveOwnImageFile(const int32_t*, int32_t, const char* path) override {
    written.emplace_back(path);
    return WriteBytes(path, "image file");
  }
  std::string GetRemovableDestination() override { return usbDestination; }

  static inline std::vector<int32_t> lastRect;
  std::vector<std::string> written;
  std::string usbDestination;
};

class DicomRecorder : public HDicomAppInterface {
 public:
  bool ReportExamEvent(const HPatientRecord&, int32_t event) override {
    events.push_back(event);
    return true;
  }
  bool GetDefaultServers(int32_t kind, std::vector<std::string>& list) override {
    list = servers;
    return !list.empty();
  }
  std::vector<int32_t> events;
  std::vector<std::string> servers;
};

class PatientTest : public ::testing::Test {
 public:
  static constexpr const char* kFolder = "D:\\T7\\PATIENTDATA";

  void SetUp() override {
    InstallDatabaseHost();
    SetPatientManagerInterface(&face);
    SetPatientFileHandler(&files);
    HDicomAppInterface::SetInstance(&dicom);
    GetExamSettings() = HExamSettings();
    HPatientManager::StartupSettings().patientDataFolder = kFolder;
    // The program's clock: 1 June 2012, noon.
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2012, 6, 1), HTime::HTimeHMS(12, 0, 0, 0));
    manager = HPatientManager::Instance();
  }
  void TearDown() override {
    HPatientManager::ReleaseInstance();
    SetPatientManagerInterface(nullptr);
    SetPatientFileHandler(nullptr);
    HDicomAppInterface::SetInstance(nullptr);
    SetDBHost(nullptr);
    // A test that stopped half way leaves no configuration to the next.
    HEnvironmentConfig::Instance().Reset();
  }

  // The program's configuration file holds these lines (after "[CONFIG]"),
  // loaded; the test resets it when done.
  void UseConfig(const std::string& lines) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  std::string DatabaseFile() const { return root.Host(std::string(kFolder) + "\\PATIENTINFO.UDB"); }
  std::string Sql(const std::string& command) {
    ProgramResult r = RunProgram({"sqlite3", DatabaseFile(), command});
    EXPECT_EQ(r.status, 0) << command;
    return r.out;
  }

 protected:
  static HPatientRecord Patient(const char* id, const char* lastName = "") {
    HPatientRecord record;
    record.basic->TAG_PatientID = id;
    record.basic->TAG_PatientsLastName = lastName;
    record.basic->TAG_AnimalSpecies = 0;
    return record;
  }
  HPatientRecord Current() {
    HPatientRecord record;
    return manager->GetCurrentRecord(record);
  }

  TempRoot root;
  RecordingReporter reporter;
  RecordingFace face;
  TestFileHandlers files;
  DicomRecorder dicom;
  HPatientManager* manager = nullptr;
};

// A blank CD-R in the simulated recorder E:, taken out again even when an
// assertion ends the case.
struct BlankDiscInRecorder {
  explicit BlankDiscInRecorder(const std::string& hostImage) : image(hostImage) {
    inserted = UseSimulatedDisc('E', image, "CD-R");
    HBurnMng::Instance()->SetRecorderDrive('E');
    HDiscStatusMng::GetInstance().SetPollPause(0);
  }
  ~BlankDiscInRecorder() {
    HISOFile::ReleaseAll();
    HSimMmcDrive::Instance().Unload();
    resetScsiTransport();
  }
  std::string image;
  bool inserted = false;
};

// The common timer of a test: each look at it is a step later, so that a
// wait on it runs out after a few looks.
struct SteppingTimer : HCommonTimerImp {
  explicit SteppingTimer(uint32_t stepSeconds) : step(stepSeconds) {}
  void GetElapsed(uint32_t& seconds, uint32_t& microseconds) override {
    seconds = now += step;
    microseconds = 0;
  }
  void Start() override {}
  void Stop() override {}
  uint32_t WaitMicroseconds(uint32_t) override { return 0; }
  void WaitOneMicrosecond() override {}
  const uint32_t step;
  std::atomic<uint32_t> now{0};
};

// A file of the disc as the program reads it.
inline std::string ReadOffDisc(const std::string& path) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return {};
  std::string bytes(static_cast<size_t>(file.GetSize()), '\0');
  const auto read = file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Close();
  return read == static_cast<int32_t>(bytes.size()) ? bytes : std::string();
}
