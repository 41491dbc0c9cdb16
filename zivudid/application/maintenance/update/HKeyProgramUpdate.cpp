/*
 * Hands a collected image to the control panel's loader and waits for its answers. Finish runs
 * request, data and write in that order, each needing its own reply code before the next starts.
 * All three poll through ReadPacket, which takes bytes from the port's receive ring and keeps an
 * unfinished frame in m_replyBytes for the next call. The poll waits are atomics shared by all
 * updates.
 */
#include "zivudid/application/maintenance/update/HKeyProgramUpdate.h"

#include <algorithm>
#include <chrono>

#include "pal/HLog.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/HPCKeyHal.h"
#include "zivudid/application/periapp/keyboard/HPanelFrame.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint8_t kLoader = 0x08, kReply = 0x04;
constexpr uint8_t kAccepted = 1, kReceived = 3, kWritten = 6;
constexpr int32_t kPolls = 100;
// In ticks of 10 ms: 50 ms, 100 ms and 500 ms.
std::atomic<int32_t> g_requestWait{5}, g_dataWait{10}, g_writeWait{50};

}  // namespace

void HKeyProgramUpdate::SetPollWaits(int32_t request, int32_t data, int32_t write) {
  g_requestWait = request;
  g_dataWait = data;
  g_writeWait = write;
}

HKeyProgramUpdate::HKeyProgramUpdate() : m_hal(std::make_unique<HPCKeyHal>()) {}
// KeyDeviceBusy is global and outlives this object, so it must not stay set once the update is
// gone.
HKeyProgramUpdate::~HKeyProgramUpdate() { KeyDeviceBusy.store(false); }

int32_t HKeyProgramUpdate::Finish() {
  m_busy.store(true);
  // At least one poll for the write's confirmation, however short the image.
  const auto length = static_cast<uint32_t>(m_image.size());
  // One poll per 4000 bytes: 10000 bytes give 2 polls, one second at the default wait, while 3000
  // bytes would give 0 and are raised to 1.
  const uint32_t polls = std::max<uint32_t>(1, length / kBytesPerWritePoll);
  // The && chain keeps the order and stops at the first failure. An incomplete image, or one whose
  // length differs from the announced payload, is refused before the panel hears anything.
  const bool ok = Collected() && length == m_info.payloadLength && SendKugRequest(0, length) &&
                  SendKugData(m_image.data(), length) && SendKugWrite(Crc32(m_image.data(), length), polls);
  m_reboot = ok;
  DropImage();
  m_busy.store(false);
  return ok ? UPDATE_OK : 55;
}

int32_t HKeyProgramUpdate::ReadPacket(int32_t waitTicks) {
  HPCKeyPhy& port = HPCKeyPhy::Instance();
  // The whole wait is the budget for one reply: a wake-up can bring only
  // part of a frame, or come from bytes an earlier read already took, and
  // giving up at the first one failed a short image's single write poll
  // on a loaded machine although the panel answered in time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * int64_t{waitTicks});
  for (;;) {
    uint8_t b = 0;
    while (port.ReceiveRing().Pop(b)) m_replyBytes.push_back(b);
    int32_t offset = 0;
    const auto size = static_cast<int32_t>(m_replyBytes.size());
    int32_t code = -1;
    while (offset < size && code < 0) {
      PortAppDataType frame;
      int32_t resume = 0;
      const int32_t r = ParsePanelFrame(m_replyBytes.data() + offset, size - offset, frame, resume);
      // offset stays at the start of the unfinished frame, so its bytes survive the erase below
      // and are completed by a later read.
      if (r == PANEL_PARSE_INCOMPLETE) break;
      if (r == PANEL_PARSE_NO_START) {
        offset = size;
        break;
      }
      offset += resume;
      // Only a loader reply of exactly one byte counts; other frames are skipped and dropped.
      if (r == PANEL_PARSE_FRAME && frame.type == kLoader && frame.subType == kReply && frame.length == 1) code = frame.data[0];
    }
    // Removes just what was parsed. Bytes behind a found reply remain for the next call.
    m_replyBytes.erase(m_replyBytes.begin(), m_replyBytes.begin() + offset);
    if (code >= 0) return code;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return -1;
    // Rounded up to whole ticks, so that the wait is not cut short: 41 ms left become 5 ticks.
    const auto ticks = static_cast<int32_t>(std::max<int64_t>(1, (left.count() + 9) / 10));
    // An answer of 1 gives up; after any other, the ring is drained and parsed again within the
    // same deadline.
    if (port.ReceivedEvent().Wait(ticks) == 1) return -1;
  }
}

bool HKeyProgramUpdate::SendKugRequest(uint8_t target, uint32_t length) {
  // The 0x05 matches the five bytes that follow the fixed part: the target and the four-byte
  // length, low byte first.
  uint8_t packet[10] = {0xAA, kLoader, 0x01, 0x05, 0x00, target};
  PutLE32(packet + 6, length);
  m_hal->Write(packet, sizeof packet);
  // The request is sent once and only the reply is polled for. A wrong code is logged and polling
  // goes on, at most about 5 s at the default wait.
  for (int32_t i = 0; i < kPolls; ++i) {
    const int32_t code = ReadPacket(g_requestWait);
    if (code == kAccepted) return true;
    if (code >= 0) HLogFormat(HLogLevel::Debug, "Upgrade KUG Error-RQST,Err RET:%d!\n", code);
  }
  HLogFormat(HLogLevel::Debug, "Upgrade KUG Error:RQST,No RET!\n");
  return false;
}

bool HKeyProgramUpdate::SendKugData(const uint8_t* image, uint32_t length) {
  KeyDeviceBusy.store(true);
  // The length goes out in four groups of 7 bits, lowest first, so each byte stays below 0x80:
  // 10000 becomes 10 4E 00 00 in hex. This holds lengths below 2^28.
  const uint8_t header[7] = {0xAA,
                             kLoader,
                             0x02,
                             static_cast<uint8_t>(length & 0x7F),
                             static_cast<uint8_t>((length >> 7) & 0x7F),
                             static_cast<uint8_t>((length >> 14) & 0x7F),
                             static_cast<uint8_t>((length >> 21) & 0x7F)};
  HPCKeyPhy& port = HPCKeyPhy::Instance();
  port.WriteRaw(header, sizeof header);
  // The pieces follow each other without replies in between; one code answers for the whole image.
  for (uint32_t at = 0; at < length; at += kChunk) {
    const auto n = static_cast<int32_t>(std::min<uint32_t>(kChunk, length - at));
    port.WriteRaw(image + at, n);
  }
  // Cleared before the polling, as the panel's line has to be kept free of other commands only
  // while the image is being sent.
  KeyDeviceBusy.store(false);
  for (int32_t i = 0; i < kPolls; ++i) {
    const int32_t code = ReadPacket(g_dataWait);
    if (code == kReceived) return true;
    if (code >= 0) HLogFormat(HLogLevel::Debug, "Upgrade KUG Error-Data,Err RET:%d!\n", code);
  }
  HLogFormat(HLogLevel::Debug, "Upgrade KUG Error:Data,No RET!\n");
  return false;
}

bool HKeyProgramUpdate::SendKugWrite(uint32_t crc, uint32_t polls) {
  uint8_t packet[9] = {0xAA, kLoader, 0x03, 0x04, 0x00};
  PutLE32(packet + 5, crc);
  m_hal->Write(packet, sizeof packet);
  HObject sender;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(polls));
  bool ok = false;
  uint32_t i = 0;
  for (; i < polls && !ok; ++i) {
    const int32_t code = ReadPacket(g_writeWait);
    ok = code == kWritten;
    if (!ok && code >= 0) HLogFormat(HLogLevel::Debug, "Upgrade KUG Error-Write,Err RET:%d!\n", code);
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
  }
  // Fills up the bar after an early confirmation: with 5 polls and the code arriving on the third,
  // two steps are added here.
  for (; ok && i < polls; ++i) sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
  if (!ok) HLogFormat(HLogLevel::Debug, "Upgrade KUG Error:Write,No RET!\n");
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  return ok;
}

HUpdate* CreateKeyProgramUpdate() { return new HKeyProgramUpdate; }
