#pragma once
// What the recorder tests share: ids and interrupt lines emptied before a
// fixture's objects take theirs, and the recorder's bytes brought to the
// object that owns the line, as the loop would deliver its data mail.
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

struct FreshRecorderIds {
  FreshRecorderIds() {
    ResetObjectIds();
    InitInterrupts();
  }
};

// True when every byte reached the channel's ring and the data mail went out.
inline bool FeedRecorderLine(PtyLine& recorder, HGeneralPort* channel, HObject& sender, int32_t owner,
                             const std::vector<uint8_t>& bytes) {
  auto* tty = dynamic_cast<CComPort*>(channel);
  if (!tty || !recorder.Write(bytes)) return false;
  size_t got = 0;
  while (got < bytes.size() && WaitChunks(tty->ReceivedEvent())) got = static_cast<size_t>(tty->ReceiveRing().Count());
  ServiceInterrupts();
  sender.SendMail(owner, RECORDER_MAIL_DATA, 0, 0);
  return got >= bytes.size();
}

// The program's settings from these lines of its configuration.
inline void LoadRecorderConfig(const TempRoot& drives, const std::string& lines) {
  drives.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n" + lines);
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
}

// Delivers what the line brings until the link waits for nothing more;
// false when an answer did not come.
template <typename Waiting>
bool DeliverUntilAnswered(HGeneralPort* channel, HObject& sender, int32_t owner, Waiting waiting) {
  auto* tty = dynamic_cast<CComPort*>(channel);
  while (tty && waiting()) {
    if (!WaitChunks(tty->ReceivedEvent())) return false;
    ServiceInterrupts();
    sender.SendMail(owner, RECORDER_MAIL_DATA, 0, 0);
  }
  return tty != nullptr;
}
