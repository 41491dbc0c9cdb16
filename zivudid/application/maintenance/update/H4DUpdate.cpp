#include "zivudid/application/maintenance/update/H4DUpdate.h"

#include <algorithm>
#include <atomic>

#include "pal/HLog.h"
#include "pal/HPALFactory.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
// 20 ms between chunks, 100 ms before each poll, 1 s after the transfer.
std::atomic<int32_t> g_chunkWait{2}, g_pollWait{10}, g_settleWait{100};

void Pause(int32_t ticks) {
  if (ticks > 0) HOperationSystem::SleepTicks(ticks);
}

bool SendLine(const std::vector<uint8_t>& bytes) {
  return H4DPort::Instance().WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}
}  // namespace

void H4DUpdate::SetWaits(int32_t chunk, int32_t poll, int32_t settle) {
  g_chunkWait = chunk;
  g_pollWait = poll;
  g_settleWait = settle;
}

std::vector<uint8_t> H4DUpdate::ImagePacket(const uint8_t* firmware, uint32_t length, uint32_t address) {
  std::vector<uint8_t> packet{0xAA, 0x08, 0x02, 0, 0, 0, 0};
  PutLE32(packet.data() + 3, address);
  for (int shift = 0; shift < 28; shift += 7) packet.push_back(static_cast<uint8_t>((length >> shift) & 0x7F));
  packet.insert(packet.end(), firmware, firmware + length);
  uint8_t crc[4];
  PutLE32(crc, Crc32(firmware, length) & 0x7F7F7F7Fu);
  packet.insert(packet.end(), crc, crc + 4);
  return packet;
}

bool H4DUpdate::Send4DImage(const uint8_t* firmware, uint32_t length, bool highAddress) {
  // At least one poll: a transfer counts only once the board confirmed it.
  const uint32_t polls = std::max<uint32_t>(1, length / kBytesPerPoll);
  if (!SendLine({0xAA, 0x08, 0x01, 0x00, 0x00})) return false;
  const std::vector<uint8_t> packet = ImagePacket(firmware, length, highAddress ? 0x70000 : 0);
  const auto chunks = static_cast<uint32_t>((packet.size() + kChunk - 1) / kChunk);
  HObject sender;
  bool sent = true;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(chunks));
  for (uint32_t i = 0; sent && i < chunks; ++i) {
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
    const size_t at = static_cast<size_t>(i) * kChunk;
    const size_t n = std::min<size_t>(kChunk, packet.size() - at);
    sent = H4DPort::Instance().WriteBytes(packet.data() + at, static_cast<int32_t>(n));
    Pause(g_chunkWait);
  }
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  if (!sent) return false;
  H4DApp* app = H4DApp::GetInstance();
  bool acknowledged = false;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(polls));
  for (uint32_t i = 0; i < polls && !acknowledged; ++i) {
    Pause(g_pollWait);
    PortAppDataType record;
    record.type = 0x08;
    record.subType = 0x04;
    acknowledged = app->ReadPacket(0, 0, record) == 1 && record.length == 1 && record.data[0] == 6;
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
  }
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  return acknowledged;
}

int32_t H4DUpdate::Finish() {
  // Where the package is kept for the board: without the setting there is
  // nowhere to put it, and nothing is sent.
  const char* keep = HEnvironmentConfig::Instance().GetValue("F4DUPFILE_PATH");
  if (!keep || !*keep || !Collected() || m_image.size() < kHeader) return 68;
  H4DApp* app = H4DApp::GetInstance();
  // The line's routing goes back to what it was once the board is served.
  const bool wasRouted = H4DPort::Instance().IsRouted();
  const auto restore = [&] {
    if (wasRouted)
      H4DPort::Instance().RouteOn();
    else
      H4DPort::Instance().RouteOff();
    if (app) app->ReleasePort();
  };
  if (!app || !app->OpenPort()) {
    restore();
    return 68;
  }
  if (m_filePath != keep) {
    HFsObj fs;
    HFileUtil util;
    if (fs.IsFileExist(keep)) fs.DeleteFile(keep);
    if (!fs.MakeParentFolders(keep) || !util.CopyOneFile(keep, m_filePath.c_str()))
      HLogFormat(HLogLevel::Warning, "The 4D package could not be kept at %s (%d).\n", keep, util.GetError());
  }
  const bool ok = Send4DImage(m_image.data() + kHeader, static_cast<uint32_t>(m_image.size() - kHeader), false);
  Pause(g_settleWait);
  if (!ok) {
    SendLine({0xAA, 0x09, 0x00, 0x01, 0x02, 0x3C});
    Pause(g_settleWait);
    SendLine({0xAA, 0x07, 0x02, 0x01, 0x02, 0x3C});
    m_reboot = false;
  }
  DropImage();
  restore();
  return ok ? UPDATE_OK : 68;
}

HUpdate* Create4DUpdate() { return new H4DUpdate; }
