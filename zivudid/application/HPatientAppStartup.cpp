#include "zivudid/application/HPatientAppStartup.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"

namespace {
// The screens' side of the manager interface: notices as published mails.
class HPatientManagerInterfaceImp : public HPatientManagerInterface {
 public:
  void PublishPatientRecord(const HPatientRecord& record) override {
    m_sender.PublishMail(4379, 65, reinterpret_cast<intptr_t>(&record));
  }
  void PublishFormatsChanged() override { m_sender.PublishMail(1301, 0, 0); }
  void PublishExamClosing() override { m_sender.PublishMail(1300, 0, 0); }
  void PublishImageListReset() override { m_sender.PublishMail(3172, 0, 0); }
  void NotifyFileClosed() override { m_sender.PublishMail(1313, 0, 0); }
  void PublishExamChanged() override { m_sender.PublishMail(1328, 0, 0); }
  void PublishExamChanging() override { m_sender.PublishMail(1329, 0, 0); }
  void SetFetusCount(int32_t count) override { m_sender.PostMail(2141, 26439, 0, count); }
  void RefreshMeasStudy() override { m_sender.SendMail(2141, 26451, 0, 0); }
  void OpenRegistration() override { m_sender.SendMail(1660, 25888, 0, 0); }
  void PostPage(int32_t value) override { m_sender.PostMail(1660, 3177, 0, value); }
  bool IsBusy() override { return m_sender.SendMail(870, 23860, 0, 0) == 1; }

 private:
  HObject m_sender;
};

HPatientManagerInterfaceImp* g_face = nullptr;

const char* ConfigOr(const char* key, const char* fallback) {
  const char* value = HEnvironmentConfig::Instance().GetValue(key);
  return value && *value ? value : fallback;
}
}  // namespace

void StartPatientApplication() {
  HPatientStartupSettings& settings = HPatientManager::StartupSettings();
  settings.patientDataFolder = ConfigOr("PatDBHostPathEx", ConfigOr("PatDBHostPath", "D:\\T7\\PATIENTDATA"));
  settings.defaultFolder = ConfigOr("PatDBDefaultDir", "");
  settings.backupFolder = ConfigOr("PatDBBackupPath", "");
  g_face = new HPatientManagerInterfaceImp;
  SetPatientManagerInterface(g_face);
  HPatientManager::Instance();
  HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
}

void StopPatientApplication() {
  HPatientManager::ReleaseInstance();
  SetPatientManagerInterface(nullptr);
  delete g_face;
  g_face = nullptr;
}
