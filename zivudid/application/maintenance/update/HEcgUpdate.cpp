/*
 * Downloads a collected firmware image into the ECG module through the shared HEcgCtrl object and
 * steps the progress bar by mail. Finish checks the image's size and hands it to ProgramModule,
 * which runs start, packet count, packets and checksum in that order. A stage begins only when the
 * one before was answered with its expected reply byte. The pause between packets is one atomic
 * value shared by all updates.
 */
#include "zivudid/application/maintenance/update/HEcgUpdate.h"

#include <algorithm>
#include <atomic>

#include "pal/HPALFactory.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"

namespace {
constexpr uint8_t kEcgStart = 0, kEcgCount = 1, kEcgCrc = 2;
constexpr uint8_t kEcgStarted = 1, kEcgTaken = 3, kEcgWritten = 6;
constexpr int32_t kTimeoutDuringDownload = 1000000, kTimeoutAfter = 50000;
std::atomic<int32_t> g_packetPauseTicks{10};

}  // namespace

void InstallEcgConnectionQuery() {
  SetEcgConnectedQuery([] { return HEcgCtrl::GetInstance().IsConnected(); });
}

// --------------------------------------------------------------- update

void HEcgUpdate::SetPacketPause(int32_t ticks) {
  g_packetPauseTicks = ticks;
  // The pauses between a packet's line pieces go with it.
  HEcgCtrl::GetInstance().SetPiecePause(ticks > 0 ? 5 : 0);
}

int32_t HEcgUpdate::Finish() {
  // The packet number is one byte: an image of more packets would wrap
  // onto the first ones, so it is refused before anything is sent.
  if (!Collected() || m_image.size() > static_cast<size_t>(kPacket) * kMaxPackets) return 68;
  const int32_t outcome = ProgramModule(m_image.data(), static_cast<uint32_t>(m_image.size()));
  // The image is released only now, since ProgramModule reads straight out of the buffer.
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
  // Rounded up, so a remainder gets a packet of its own: 10000 bytes are two full packets and 1808
  // bytes, count 3.
  const auto count = static_cast<uint16_t>(length / kPacket + (length % kPacket ? 1 : 0));
  if (!SendPacketCount(count) || !SendPackets(image, length, count) || !SendCrc(Crc32(image, length))) return 2;
  control.SetUpdateMode(0);
  control.SetReplyTimeout(kTimeoutAfter);
  return 0;
}

bool HEcgUpdate::SendPacketCount(uint16_t count) {
  // The count goes low byte first: 256 packets are sent as 1, 0, 0, 1.
  const uint8_t parameters[4] = {1, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  uint8_t reply = 0;
  return HEcgCtrl::GetInstance().SendCommand(kEcgCount, parameters, reply) && reply == kEcgTaken;
}

bool HEcgUpdate::SendPackets(const uint8_t* image, uint32_t length, uint16_t count) {
  HObject sender;
  // One step more than there are packets: each packet steps the bar before it is sent, and a last
  // step follows the loop. Three packets make a range of 4.
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(count) + 1);
  for (uint32_t n = 0; n < count; ++n) {
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
    const uint32_t offset = n * kPacket;
    // Only the last packet can be short: with 10000 bytes, packet 2 starts at 8192 and carries
    // 1808.
    const auto size = static_cast<uint16_t>(std::min(kPacket, length - offset));
    uint8_t reply = 0;
    const bool ok = HEcgCtrl::GetInstance().SendPacket(size, static_cast<uint8_t>(n), image + offset, reply);
    if (g_packetPauseTicks > 0) HOperationSystem::SleepTicks(g_packetPauseTicks);
    if (!ok || reply != kEcgTaken) {
      // The bar was applied above, so this early way out has to release it as well.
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
