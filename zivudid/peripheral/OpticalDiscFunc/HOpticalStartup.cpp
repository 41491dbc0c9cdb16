#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HDiscDevice.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSgIoTransport.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {
// The drive a writer took, and what it was before.
struct TakenDrive {
  char letter = 0;
  int32_t kind = 0;
  int32_t fsType = 0;
};
TakenDrive g_taken;

// Makes the letter the recorder drive of the drive table, served by the
// transport installed, and mounts its disc.
void TakeRecorderLetter(char letter) {
  HDrvSymbol& drives = HDrvSymbol::Instance();
  if (!g_taken.letter) g_taken = {letter, drives.GetDriveKind(letter), drives.GetFsType(letter)};
  drives.SetDriveKind(letter, DRIVE_RECORDER);
  HDiscStatusMng::GetInstance().Init();
  // A drive came, its disc mounted as it was found: the presence poller,
  // paused while there was no drive to watch, watches it from now on.
  DiscPresencePoller::Instance().Init();
  DiscPresencePoller::Instance().Resume();
}

}  // namespace

bool UseSimulatedDisc(char letter, const std::string& hostImage, const std::string& blankProfile) {
  InstallHostPeriPal();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(hostImage).parent_path(), ec);
  uint16_t profile = SimProfileFromName(blankProfile.empty() ? "CD-R" : blankProfile);
  if (!profile || !HSimMmcDrive::Instance().Load(hostImage, profile)) return false;
  HSimMmcDrive::InstallTransport();
  TakeRecorderLetter(letter);
  return true;
}

void StartOpticalPeripherals() {
  InstallHostPeriPal();
  SetIsoBlocksPerPacket(32);
  // The writer is simulated when the configuration names a blank disc's
  // profile. Its medium lies on the user's drive unless the configuration
  // names another: a value on D: in the configuration file is moved into
  // the program's folder when it is read, and the program's drive is shared
  // by every program started from it.
  const char* profile = HEnvironmentConfig::Instance().GetValue("SimDiscProfile");
  if (!profile || !*profile) {
    // Otherwise a writer of the host, when there is one, serves E:.
    if (installSgIoTransport()) {
      TakeRecorderLetter('E');
      HLOG_INFO("Optical: the host's disc writer serves E:\n");
    }
    return;
  }
  const char* image = HEnvironmentConfig::Instance().GetValue("SimDiscImage");
  if (!image || !*image) image = "D:\\T7\\SimDisc\\disc.img";
  std::string host;
  if (!HHostPath::ToHost(image, host) || !UseSimulatedDisc('E', host, profile)) {
    HLogFormat(HLogLevel::Warning, "Optical: the simulated disc %s cannot be used\n", image);
    return;
  }
  HLOG_DEBUG("Optical: simulated writer at E: with the medium %s (%s)\n", image, host.c_str());
}

void StopOpticalPeripherals() {
  burnLogClose();
  if (!g_taken.letter) return;
  HSimMmcDrive::Instance().Unload();
  removeSgIoTransport();
  HDrvSymbol& drives = HDrvSymbol::Instance();
  drives.SetDriveKind(g_taken.letter, g_taken.kind);
  drives.SetFsType(g_taken.letter, g_taken.fsType);
  g_taken = {};
}
