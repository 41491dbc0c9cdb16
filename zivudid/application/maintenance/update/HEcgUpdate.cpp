#include "zivudid/application/maintenance/update/HEcgUpdate.h"

#include <algorithm>

#include "pal/HPALFactory.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"

namespace {
constexpr uint8_t kFrame0 = 0xCC, kFrame1 = 0x10, kCommandKind = 'B', kDataKind = 'C';
constexpr uint8_t kEcgStart = 0, kEcgCount = 1, kEcgCrc = 2;
constexpr uint8_t kEcgStarted = 1, kEcgTaken = 3, kEcgWritten = 6;
constexpr int32_t kTimeoutDuringDownload = 1000000, kTimeoutAfter = 50000;
std::atomic<int32_t> g_packetPauseTicks{10};

}  // namespace

// -------------------------------------------------------------- control

HEcgCtrl& HEcgCtrl::GetInstance() {
  static HEcgCtrl control;
  return control;
}

uint8_t HEcgCtrl::Checksum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(~sum & 0x7F);
}

bool HEcgCtrl::IsConnected() {
  uint8_t status = 0;
  return m_link.load() && HMultiFunDev::Instance().ReadReg(kStatusRegister, &status) && !(status & 1);
}

bool HEcgCtrl::SetUpdateMode(int32_t mode) {
  if (!IsConnected() || !HMultiFunDev::Instance().WriteReg(kModeRegister, static_cast<uint32_t>(mode))) return false;
  m_mode = mode;
  return true;
}

bool HEcgCtrl::SendCommand(uint8_t code, const uint8_t parameters[4], uint8_t& reply) {
  std::vector<uint8_t> frame{kFrame0, kFrame1, kCommandKind, code, parameters[0], parameters[1], parameters[2], parameters[3]};
  frame.push_back(Checksum(frame.data(), frame.size()));
  HEcgModuleLink* link = m_link.load();
  return link && link->Exchange(frame, m_timeoutUs, reply);
}

bool HEcgCtrl::SendPacket(uint16_t length, uint8_t number, const uint8_t* data, uint8_t& reply) {
  const uint16_t counted = static_cast<uint16_t>(length + 1);
  std::vector<uint8_t> frame{kFrame0, kFrame1, kDataKind, static_cast<uint8_t>(counted), static_cast<uint8_t>(counted >> 8),
                             number};
  frame.insert(frame.end(), data, data + length);
  frame.push_back(Checksum(frame.data(), frame.size()));
  HEcgModuleLink* link = m_link.load();
  return link && link->Exchange(frame, m_timeoutUs, reply);
}

bool HEcgCtrl::ReadVersion(uint8_t record[3]) {
  record[0] = record[1] = record[2] = 0;
  HEcgModuleLink* link = m_link.load();
  if (!link || !IsConnected()) return false;
  std::vector<uint8_t> frame{kFrame0, kFrame1, kCommandKind, kVersionCommand, 0, 0, 0, 0};
  frame.push_back(Checksum(frame.data(), frame.size()));
  uint8_t status = 4;
  return link->Query(frame, m_timeoutUs, status, record) && status == 0;
}

bool HEcgCtrl::SetPower(bool on) {
  if (!IsConnected() || !HMultiFunDev::Instance().WriteReg(kPowerRegister, on ? 1 : 0)) return false;
  m_powered = on;
  if (!on) return true;
  // A module just switched on needs a moment before it answers.
  uint8_t record[3];
  for (int32_t attempt = 0; attempt < 10 && !ReadVersion(record); ++attempt)
    HOperationSystem::GetPALFactory().SleepTicks(5);
  return true;
}

void InstallEcgConnectionQuery() {
  SetEcgConnectedQuery([] { return HEcgCtrl::GetInstance().IsConnected(); });
}

// --------------------------------------------------------------- update

void HEcgUpdate::SetPacketPause(int32_t ticks) { g_packetPauseTicks = ticks; }

int32_t HEcgUpdate::Finish() {
  // The packet number is one byte: an image of more packets would wrap
  // onto the first ones, so it is refused before anything is sent.
  if (!Collected() || m_image.size() > static_cast<size_t>(kPacket) * kMaxPackets) return 68;
  const int32_t outcome = ProgramModule(m_image.data(), static_cast<uint32_t>(m_image.size()));
  DropImage();
  if (outcome == 0) m_reboot = true;
  return outcome == 0 ? UPDATE_OK : outcome == 1 ? 56 : 57;
}

int32_t HEcgUpdate::ProgramModule(const uint8_t* image, uint32_t length) {
  HEcgCtrl& control = HEcgCtrl::GetInstance();
  if (!control.IsConnected()) return 1;
  control.SetUpdateMode(1);
  control.SetReplyTimeout(kTimeoutDuringDownload);
  uint8_t parameters[4];
  PutLE32(parameters, length);
  uint8_t reply = 0;
  if (!control.SendCommand(kEcgStart, parameters, reply) || reply != kEcgStarted) return 2;
  const auto count = static_cast<uint16_t>(length / kPacket + (length % kPacket ? 1 : 0));
  if (!SendPacketCount(count) || !SendPackets(image, length, count) || !SendCrc(Crc32(image, length))) return 2;
  control.SetUpdateMode(0);
  control.SetReplyTimeout(kTimeoutAfter);
  return 0;
}

bool HEcgUpdate::SendPacketCount(uint16_t count) {
  const uint8_t parameters[4] = {1, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  uint8_t reply = 0;
  return HEcgCtrl::GetInstance().SendCommand(kEcgCount, parameters, reply) && reply == kEcgTaken;
}

bool HEcgUpdate::SendPackets(const uint8_t* image, uint32_t length, uint16_t count) {
  HObject sender;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(count) + 1);
  for (uint32_t n = 0; n < count; ++n) {
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
    const uint32_t offset = n * kPacket;
    const auto size = static_cast<uint16_t>(std::min(kPacket, length - offset));
    uint8_t reply = 0;
    const bool ok = HEcgCtrl::GetInstance().SendPacket(size, static_cast<uint8_t>(n), image + offset, reply);
    if (g_packetPauseTicks > 0) HOperationSystem::SleepTicks(g_packetPauseTicks);
    if (!ok || reply != kEcgTaken) {
      sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
      return false;
    }
  }
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  return true;
}

bool HEcgUpdate::SendCrc(uint32_t crc) {
  uint8_t parameters[4];
  PutLE32(parameters, crc);
  uint8_t reply = 0;
  return HEcgCtrl::GetInstance().SendCommand(kEcgCrc, parameters, reply) && reply == kEcgWritten;
}

HUpdate* CreateEcgUpdate() { return new HEcgUpdate; }

// ------------------------------------------------------- simulated module

bool HSimEcgModule::Exchange(const std::vector<uint8_t>& frame, int32_t, uint8_t& reply) {
  // A frame whose checksum does not hold gets no answer, nor does any frame
  // while the module is off.
  if (!Awake() || frame.size() < 4 || frame[0] != kFrame0 || frame[1] != kFrame1 ||
      HEcgCtrl::Checksum(frame.data(), frame.size() - 1) != frame.back())
    return false;
  if (frame[2] == kCommandKind && frame.size() == 9) {
    ++m_commands;
    const uint8_t* p = frame.data() + 4;
    switch (frame[3]) {
      case kEcgStart:
        m_length = GetLE32(p);
        m_image.assign(m_length, 0);
        m_packets.clear();
        m_written = false;
        reply = m_startReply;
        return true;
      case kEcgCount:
        m_count = static_cast<uint16_t>(p[2] | p[3] << 8);
        reply = kEcgTaken;
        return true;
      case kEcgCrc:
        m_written = GetLE32(p) == Crc32(m_image.data(), m_image.size());
        reply = m_written ? kEcgWritten : 7;
        return true;
      default:
        return false;
    }
  }
  if (frame[2] == kDataKind && frame.size() >= 7) {
    const uint16_t length = static_cast<uint16_t>((frame[3] | frame[4] << 8) - 1);
    if (frame.size() != static_cast<size_t>(length) + 7) return false;
    const uint8_t number = frame[5];
    m_packets.emplace_back(number, length);
    const size_t offset = static_cast<size_t>(number) * HEcgUpdate::kPacket;
    for (uint16_t i = 0; i < length && offset + i < m_image.size(); ++i) m_image[offset + i] = frame[6 + i];
    reply = kEcgTaken;
    return true;
  }
  return false;
}

bool HSimEcgModule::Query(const std::vector<uint8_t>& frame, int32_t, uint8_t& status, uint8_t record[3]) {
  status = 4;
  if (!Awake() || frame.size() != 9 || frame[0] != kFrame0 || frame[1] != kFrame1 || frame[2] != kCommandKind ||
      frame[3] != HEcgCtrl::kVersionCommand || HEcgCtrl::Checksum(frame.data(), frame.size() - 1) != frame.back())
    return false;
  ++m_versionQueries;
  status = 0;
  for (int i = 0; i < 3; ++i) record[i] = m_version[i];
  return true;
}
