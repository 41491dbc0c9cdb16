#pragma once
// What the console's tests share: the warnings and waits of the commands
// collected instead of shown and slept, a drive tree of their own, and the
// messages the commands queued for the PC.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/ConsoleClient.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/framework/commontool/ui/HShell.h"

struct QueuedMessage {
  uint32_t identifier;
  std::vector<uint8_t> payload;
};

// The service PC's client (tests/tools/fe_console_client.py) on a port with
// these arguments. While it runs, the test's thread plays the application
// thread: every mail the listening threads post goes to deliver. Its output
// lines come back.
inline std::vector<std::string> RunClient(uint16_t port, const std::vector<std::string>& messages,
                                          const std::function<void(HMessage&)>& deliver) {
  HMessage m;
  uint32_t length = 0;
  std::vector<std::string> lines = RunConsoleClient(port, messages, [&](const std::atomic<bool>& done) {
    while (!done)
      if (KernelReceiveMsg(GetAppMsgQueue(), &m, sizeof m, &length, 5) == 0) deliver(m);
  });
  // What was posted before the connection closed is delivered too.
  while (KernelReceiveMsg(GetAppMsgQueue(), &m, sizeof m, &length, 0) == 0) deliver(m);
  return lines;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Warnings().clear();
    Sleeps().clear();
    SetScriptWarningSink([](const char* text) { Warnings().push_back(text); });
    SetScriptSleeper([](int32_t ms) { Sleeps().push_back(ms); });
    HFeNetServer::GetInstance().ClearQueue();
    HMemSimIO::GetInstance().ClearRegisterImage();
    // The commands' own cases run as a service engineer logged in.
    SetServiceShellAllowed(true);
  }
  void TearDown() override {
    SetServiceShellAllowed(false);
    SetScriptWarningSink(nullptr);
    SetScriptSleeper(nullptr);
    HFeNetServer::GetInstance().ClearQueue();
  }

  static std::vector<std::string>& Warnings() {
    static std::vector<std::string> w;
    return w;
  }
  static std::vector<int32_t>& Sleeps() {
    static std::vector<int32_t> s;
    return s;
  }
  static void Run(const std::string& script) { HTestScript::GetInstance().ExecuteText(script.data(), script.size()); }
  static std::vector<QueuedMessage> Queued() {
    std::vector<QueuedMessage> out;
    for (auto& m : HFeNetServer::GetInstance().TakeQueue())
      out.push_back({m->Identifier(), std::vector<uint8_t>(m->Payload(), m->Payload() + m->PayloadSize())});
    return out;
  }

  TempRoot m_root;
  AppMailQueue m_mails;
};
