/*
 * Keeps one process-wide copy of the device's texts, switches, numbers and report kinds under one
 * lock. A refresh fills a fresh record from the installed source, or from the toolkit and presets
 * when there is none, and only then stores it whole; a reader copies the set out under the same
 * lock. Before the first refresh, and after a release, readers get empty texts, false switches and
 * a default record's numbers.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSettingsSnapshot.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "pal/HLock.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "src/kernel/HObject.h"

namespace {

constexpr int32_t kTexts = 7, kQueryPhase = 24, kHospitalQuery = 9;

struct Snapshot {
  char texts[kTexts][256] = {};
  std::array<bool, 7> flags{};
  std::array<int32_t, 4> numbers = HDicomDeviceInfo().numbers;
  std::vector<int32_t> reportKinds;
};

// Made once with the first use and never freed, so that no sender can meet
// a lock that is gone.
HOperationSystem::HLock& SnapshotLock() {
  static HOperationSystem::HLock* lock = new HOperationSystem::HLock;
  return *lock;
}

Snapshot& Values() {
  static Snapshot snapshot;
  return snapshot;
}

HDicomSettingsSnapshot::Source& SourceSlot() {
  static HDicomSettingsSnapshot::Source source;
  return source;
}

// One list pairs each index with its text for both storing and reading. It must stay kTexts long:
// raising kTexts without a new entry leaves a null pointer at the end. The index must be 0 to 6.
std::string* TextOf(HDicomDeviceInfo& info, int32_t i) {
  std::string* const texts[kTexts] = {&info.institution, &info.serialNumber, &info.manufacturer, &info.modelName,
                                      &info.stationName, &info.department,   &info.softwareVersion};
  return texts[i];
}

// The device as the toolkit knows it (the maintenance server's maker and
// model, the build's version, the host's hardware address), then what the
// presets hold now.
void ReadPresets(HDicomDeviceInfo& v) {
  // The toolkit goes first because the presets then overwrite parts of its answer; the hospital
  // name and the hardware address do so only when the mail answers with a pointer.
  HDicomAppToolkit::GetInstance().GetDeviceInfo(v);
  HObject asker;
  if (const auto* name = reinterpret_cast<const char*>(
          asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_HOSPITAL_NAME, kHospitalQuery, 0)))
    v.institution = name;
  if (const auto* mac = reinterpret_cast<const uint8_t*>(
          asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_HARDWARE_ADDRESS, kQueryPhase, 0))) {
    HHardwareAddress address;
    std::memcpy(address.data(), mac, address.size());
    v.serialNumber = FormatHardwareAddress(address, "");
  }
  v.stationName = HNetAdapterMng::GetInstance().StationName();
  v.department = HNetAdapterMng::GetInstance().StationLocation();
  v.numbers[1] = GetValidationLanguage();
  HDicomStructuredReport::GetSRReportKinds(v.reportKinds);
  // Switches 1 to 4, then 6 and 7; the fifth comes only with a direct fill.
  const std::pair<int32_t, int32_t> switches[] = {{24068, 0}, {24067, 1}, {24069, 2},
                                                  {24070, 3}, {23564, 5}, {23565, 6}};
  for (const auto& [key, flag] : switches) v.flags[flag] = asker.SendMail(GENERAL_STORE_ID, key, kQueryPhase, 0) != 0;
}

}  // namespace

namespace HDicomSettingsSnapshot {

void SetSource(Source source) {
  HOperationSystem::HLockGuard hold(SnapshotLock());
  SourceSlot() = std::move(source);
}

void RefreshSettingsSnapshot() {
  HDicomDeviceInfo current;
  Source source;
  {
    HOperationSystem::HLockGuard hold(SnapshotLock());
    // Copied so that a SetSource on another thread cannot replace the function while it runs.
    source = SourceSlot();
  }
  // Read outside the lock: the presets answer by mail.
  if (source) source(current);
  else ReadPresets(current);
  // Two refreshes may read at the same time; the last to get here wins with its whole set.
  HOperationSystem::HLockGuard hold(SnapshotLock());
  Snapshot& s = Values();
  // The precision counts bytes: a text of 300 bytes keeps its first 253, which with the terminator
  // fit the 256.
  for (int32_t i = 0; i < kTexts; ++i)
    std::snprintf(s.texts[i], sizeof(s.texts[i]), "%.*s", static_cast<int>(kTextLimit), TextOf(current, i)->c_str());
  s.reportKinds = current.reportKinds;
  s.numbers = current.numbers;
  s.flags = current.flags;
}

void GetSettingsSnapshot(HDicomDeviceInfo& info) {
  HOperationSystem::HLockGuard hold(SnapshotLock());
  const Snapshot& s = Values();
  for (int32_t i = 0; i < kTexts; ++i) *TextOf(info, i) = s.texts[i];
  info.reportKinds.assign(s.reportKinds.begin(), s.reportKinds.end());
  info.flags = s.flags;
  info.numbers = s.numbers;
}

void ReleaseSettingsSnapshot() {
  HOperationSystem::HLockGuard hold(SnapshotLock());
  Values() = Snapshot();
}

}  // namespace HDicomSettingsSnapshot
