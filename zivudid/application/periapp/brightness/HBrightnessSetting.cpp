#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"

#include <chrono>
#include <string>
#include <thread>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
const char* LevelPath() {
  const char* path = HEnvironmentConfig::Instance().GetValue("BRIGHTNESS_PATH");
  return path && *path ? path : nullptr;
}
}  // namespace

bool HBrightnessSetting::SetLevel(int32_t level) {
  HObject sender;
  sender.SendMail(kPanelObject, kMailLevel, 0, level & 0xFF);
  // The board refuses what it cannot show; the file keeps the last it took.
  if ((level & 0xFF) > kMaxLevel) return false;
  m_level = level;
  m_levelKnown = true;
  if (m_driver) m_driver->SetDisplayBrightness(level);
  return SaveLevel(level & 0xFF);
}

bool HBrightnessSetting::LoadLevel(int32_t& level) {
  const char* path = LevelPath();
  if (!path) return false;
  HFile file;
  uint8_t b[4];
  if (!file.Open(path, HFile::MODE_READ)) return false;
  const bool whole = file.Read(b, 4) == 4;
  if (!file.Close() || !whole) return false;
  level = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return true;
}

bool HBrightnessSetting::SaveLevel(int32_t level) {
  const char* path = LevelPath();
  if (!path) return false;
  const std::string temp = std::string(path) + ".new";
  const auto v = static_cast<uint32_t>(level);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  HFsObj fs;
  fs.MakeParentFolders(path);
  HFile file;
  if (!file.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  const bool written = file.Write(b, 4) == 4;
  if (!file.Close() || !written || !fs.ReplaceFile(temp.c_str(), path)) {
    fs.DeleteFile(temp.c_str());
    return false;
  }
  return true;
}

bool HBrightnessSetting::RestoreSavedLevel() {
  int32_t level = 0;
  return LoadLevel(level) && SetLevel(level);
}

void HBrightnessSetting::Sleep(int32_t ms) const {
  if (m_sleepMs)
    m_sleepMs(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool HBrightnessSetting::LcdPowerOn() {
  if (m_driver) m_driver->SetDisplayPower(true);
  // The panel's backlight needs a moment before it takes a level.
  Sleep(100);
  return true;
}

bool HBrightnessSetting::LcdPowerOff() {
  if (m_driver) m_driver->SetDisplayPower(false);
  return true;
}

bool HBrightnessSetting::ResetLcdA() {
  const bool pulsed = m_driver && m_driver->PulseDisplayResetA();
  SaveLevel(m_level & 0xFF);
  return pulsed;
}

bool HBrightnessSetting::ResetLcdB() {
  const bool pulsed = m_driver && m_driver->PulseDisplayResetB();
  SaveLevel(m_level & 0xFF);
  return pulsed;
}

bool HBrightnessSetting::GetLcdMode(uint8_t& mode) { return m_driver && m_driver->ReadDisplayMode(&mode); }

bool HBrightnessSetting::SetLcdMode(uint8_t mode) { return m_driver && m_driver->WriteDisplayMode(mode); }

bool HBrightnessSetting::QueryLcdMode(HLcdModeRecord& record) {
  record.code = static_cast<uint16_t>(HLcdModeRecord::kMarker << 8 | (m_level & 0xFF));
  uint8_t mode = 0;
  if (!GetLcdMode(mode)) return false;
  record.mode = mode ? 1 : 0;
  return true;
}

bool HBrightnessSetting::ApplyLcdMode(const HLcdModeRecord& record) {
  if (record.code >> 8 != HLcdModeRecord::kMarker) return false;
  return SetLevel(record.code & 0xFF) && SetLcdMode(record.mode);
}

bool HBrightnessSetting::ApplyLcdModeFromPreset() {
  if (!m_presetMode) return false;
  const int32_t mode = m_presetMode();
  if (mode != 0 && mode != 1) return false;
  return SetLcdMode(static_cast<uint8_t>(mode));
}

bool HBrightnessSetting::RunLcdFirmwareUpdate(bool atStart) {
  const bool updated = m_firmware.update && m_firmware.update();
  if (!updated && atStart) HLogFormat(HLogLevel::Warning, "HLcd:Update LCD failed!\n");
  if (m_firmware.tell) m_firmware.tell(updated, atStart);
  m_driver->SetDisplayUpdating(false);
  return updated;
}

bool HBrightnessSetting::UpdateLcdFirmware() {
  if (!m_driver || !m_driver->SetDisplayUpdating(true)) return false;
  return RunLcdFirmwareUpdate(false);
}

bool HBrightnessSetting::UpdateLcdFirmwareIfPending() {
  uint8_t pending = 0;
  if (!m_driver || !m_driver->ReadDisplayUpdatePending(&pending) || pending != 1) return false;
  if (!m_driver->SetDisplayUpdating(true)) return false;
  return RunLcdFirmwareUpdate(true);
}

HBrightnessSetting& GetBrightnessSetting() {
  static HBrightnessSetting setting;
  return setting;
}
