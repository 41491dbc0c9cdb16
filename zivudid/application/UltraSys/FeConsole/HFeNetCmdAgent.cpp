#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"

#include <cstring>
#include <memory>
#include <string>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HPodAdjust.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/framework/commontool/ui/HShell.h"

namespace {

constexpr int32_t kIdleMailsShown = 300;
constexpr char kNetConnect[] = "NetConnect";
constexpr char kScriptRunOk[] = "Script Cmd Run Ok!";
constexpr char kInvalidCommand[] = "Invalid command.";

// A reply with its terminating zero.
template <size_t N>
void QueueText(const char (&text)[N], uint32_t identifier) {
  HFeNetServer::GetInstance().Queue(text, N, identifier);
}

}  // namespace

bool HFeNetEventProxy::Claims(uint32_t identifier) const {
  for (uint32_t id : m_ids)
    if (id == identifier) return true;
  return false;
}

// ---------------------------------------------------------------- proxies

HCommonEventProxy::HCommonEventProxy() {
  m_ids[0] = FE_NET_CONNECT;
  m_ids[1] = FE_NET_OPTIONS;
  m_ids[2] = FE_NET_FILE;
}

bool HCommonEventProxy::OnData(HFeNetDataInfo& message) {
  switch (message.Identifier()) {
    case FE_NET_FILE:
      WriteFilePacket(message.Payload(), message.PayloadSize());
      return false;
    case FE_NET_CONNECT:
      QueueText(kNetConnect, FE_NET_CONNECT);
      return true;
    case FE_NET_OPTIONS: {
      // Options shorter than their four bytes read as zeros.
      uint8_t options[4] = {};
      std::memcpy(options, message.Payload(), std::min<uint32_t>(4, message.PayloadSize()));
      HFeNetServer::GetInstance().SetConnectionOptions(options);
      return options[0] != 0;
    }
    default:
      return true;
  }
}

HPODEventProxy::HPODEventProxy() { m_ids[0] = FE_NET_PROBE_DATA; }

void HPODEventProxy::OnHeader() { m_text = kPidTransfering; }

void HPODEventProxy::OnFailure() { m_text = kPidTransferFailed; }

bool HPODEventProxy::OnData(HFeNetDataInfo& message) {
  if (message.Identifier() == FE_NET_PROBE_DATA) m_text = ApplyPidPackage(message.Buffer(), message.BufferSize());
  return true;
}

HConSoleEventProxy::HConSoleEventProxy() {
  m_ids[0] = FE_NET_LINE;
  m_ids[1] = FE_NET_SCRIPT;
}

bool HConSoleEventProxy::OnData(HFeNetDataInfo& message) {
  const uint32_t id = message.Identifier();
  if (id == FE_NET_SCRIPT) {
    if (message.PayloadSize() == 0) return false;
    // A script reaches the machine as the shell does: only with the login.
    if (!ConsoleServiceAllowed("a script")) {
      QueueText(kInvalidCommand, id);
      return true;
    }
    HTestScript::GetInstance().ExecuteText(reinterpret_cast<const char*>(message.Payload()), message.PayloadSize());
    QueueText(kScriptRunOk, id);
    return true;
  }
  if (id != FE_NET_LINE) return true;
  // The line ends at its zero, or at the end of the payload.
  const char* p = reinterpret_cast<const char*>(message.Payload());
  std::string line(p, strnlen(p, message.PayloadSize()));
  if (!line.empty() && line[0] == '#' && HTestScript::GetInstance().ExecuteLine(line.c_str())) {
    QueueText(kScriptRunOk, id);
    return false;
  }
  // Shell commands reach the machine only while a service login allows them.
  std::string result = kInvalidCommand;
  if (IsServiceShellAllowed()) {
    std::unique_ptr<HShellCommand> command(CreateShellCommand(line.c_str()));
    if (command) result = command->Execute();
  }
  HFeNetServer::GetInstance().Queue(result.c_str(), static_cast<uint32_t>(result.size() + 1), id);
  return false;
}

// ---------------------------------------------------------------- agent

HFeNetCmdAgent::HFeNetCmdAgent(HObject* parent, int32_t id) : HObject(parent, id) {
  m_proxies[0] = std::make_unique<HCommonEventProxy>();
  m_proxies[1] = std::make_unique<HPODEventProxy>();
  m_proxies[2] = std::make_unique<HConSoleEventProxy>();
  SubscribeMail(FE_NET_MAIL_HEADER, ANY_SENDER);
  SubscribeMail(FE_NET_MAIL_FAILED, ANY_SENDER);
  SubscribeMail(FE_NET_MAIL_PAYLOAD, ANY_SENDER);
}

HFeNetCmdAgent::~HFeNetCmdAgent() {
  UnsubscribeMail(FE_NET_MAIL_HEADER, ANY_SENDER);
  UnsubscribeMail(FE_NET_MAIL_FAILED, ANY_SENDER);
  UnsubscribeMail(FE_NET_MAIL_PAYLOAD, ANY_SENDER);
  if (m_showingText) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HFeNetEventProxy* HFeNetCmdAgent::FindProxy(uint32_t identifier) {
  for (auto& proxy : m_proxies)
    if (proxy->Claims(identifier)) return proxy.get();
  return nullptr;
}

void HFeNetCmdAgent::ShowText(const char* text) {
  if (!text) return;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text));
  if (m_showingText) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_showingText = true;
}

void HFeNetCmdAgent::OnIdle() {
  if (++m_idleCount < kIdleMailsShown) return;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_showingText = false;
  m_idleCount = 0;
}

uint8_t HFeNetCmdAgent::Handle(int32_t mailId, HFeNetDataInfo& message) {
  HFeNetEventProxy* proxy = FindProxy(message.Identifier());
  switch (mailId) {
    case FE_NET_MAIL_HEADER: {
      if (!proxy) return 0;
      proxy->OnHeader();
      ShowText(proxy->GetMessage());
      return message.DeclaredLength() <= kFeNetMaxPayload ? 1 : 0;
    }
    case FE_NET_MAIL_FAILED:
      if (proxy) {
        proxy->OnFailure();
        ShowText(proxy->GetMessage());
      }
      return 1;
    case FE_NET_MAIL_PAYLOAD:
      return proxy && proxy->OnData(message) ? 1 : 0;
    default:
      return 1;
  }
}

void HFeNetCmdAgent::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    if (m_showingText) OnIdle();
    return;
  }
  if (record.mailId != FE_NET_MAIL_HEADER && record.mailId != FE_NET_MAIL_FAILED &&
      record.mailId != FE_NET_MAIL_PAYLOAD)
    return;
  HFeNetEventProxy* shown = nullptr;
  const int32_t mailId = record.mailId;
  HFeNetServer::GetInstance().Handover().Serve(record.data, [&](void* request) {
    auto& message = *static_cast<HFeNetDataInfo*>(request);
    uint8_t answer = Handle(mailId, message);
    if (mailId == FE_NET_MAIL_PAYLOAD) shown = FindProxy(message.Identifier());
    return answer;
  });
  // The listening thread goes on before the text is shown.
  if (shown) ShowText(shown->GetMessage());
}
