#include "zivudid/application/maintenance/HRemoteFrameServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/crypto.h>
#include <rfb/rfb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pal/HPALFactory.h"
#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {
constexpr int32_t kWidth = 1368, kHeight = 768;
constexpr int kPollMicroseconds = 20000;

void QuietLog(const char*, ...) {}

// A port the system has free on the address, for the setting 0.
int32_t FreePort(const in_addr& address) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr = address;
  socklen_t length = sizeof a;
  int32_t port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

HRemoteFrameServer::Shared& SharedOf(rfbClientPtr client) {
  return *static_cast<HRemoteFrameServer::Shared*>(client->screen->screenData);
}

uint32_t SteadyMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void Hand(HRemoteFrameServer::Shared& shared, const HRemoteInputRecord& record) {
  if (shared.inputs.load()) shared.presenter->PostRemoteInput(record);
}

// A viewer's record of its own: whether it handed any input on.
void MarkOperating(rfbClientPtr client) { client->clientData = client; }

void OnClientGone(rfbClientPtr client) {
  HRemoteFrameServer::Shared& shared = SharedOf(client);
  shared.clients.fetch_sub(1);
  // What the viewer still held down must not stay held; a viewer that sent
  // nothing (one refused at the password) lets go of nobody's keys.
  if (!client->clientData) return;
  HRemoteInputRecord r;
  r.kind = HRemoteInputRecord::RELEASE_ALL;
  Hand(shared, r);
}

// A run of wrong passwords locks the service until it is started again: a
// viewer cannot try the (at most eight letters and digits) password as
// fast as the network lets it. The right password ends a shorter run.
rfbBool CheckPassword(rfbClientPtr client, const char* response, int length) {
  HRemoteFrameServer::Shared& shared = SharedOf(client);
  if (shared.failures.load() >= HRemoteFrameServer::kMaxFailures) return FALSE;
  if (rfbCheckPasswordByList(client, response, length)) {
    shared.failures.store(0);
    return TRUE;
  }
  if (shared.failures.fetch_add(1) + 1 == HRemoteFrameServer::kMaxFailures)
    HLogLine(HLogLevel::Warning, "The remote desktop service is locked after repeated wrong passwords.\n");
  return FALSE;
}

rfbNewClientAction OnNewClient(rfbClientPtr client) {
  SharedOf(client).clients.fetch_add(1);
  client->clientGoneHook = &OnClientGone;
  return RFB_CLIENT_ACCEPT;
}

void OnKey(rfbBool down, rfbKeySym keysym, rfbClientPtr client) {
  HRemoteInputRecord r;
  r.kind = HRemoteInputRecord::KEY;
  r.down = down != 0;
  r.keysym = keysym;
  r.ms = SteadyMs();
  MarkOperating(client);
  Hand(SharedOf(client), r);
}

void OnPointer(int buttons, int x, int y, rfbClientPtr client) {
  HRemoteInputRecord r;
  r.kind = HRemoteInputRecord::POINTER;
  r.buttons = buttons;
  r.x = x;
  r.y = y;
  r.ms = SteadyMs();
  MarkOperating(client);
  Hand(SharedOf(client), r);
}
}  // namespace

HRemoteFrameServer::~HRemoteFrameServer() { Stop(); }

bool HRemoteFrameServer::Start(const std::string& password, bool inputsEnabled) {
  if (m_thread || password.empty()) return false;
  const HEnvironmentConfig& config = HEnvironmentConfig::Instance();
  const char* address = config.GetValue(kAddressSetting);
  const char* port = config.GetValue(kPortSetting);
  in_addr bind{};
  if (inet_pton(AF_INET, address && *address ? address : "127.0.0.1", &bind) != 1) return false;
  int32_t number = port && *port ? std::atoi(port) : kDefaultPort;
  if (number == 0) number = FreePort(bind);
  if (number <= 0 || number > 65535) return false;

  rfbLog = rfbErr = &QuietLog;
  int argc = 0;
  rfbScreenInfoPtr screen = rfbGetScreen(&argc, nullptr, kWidth, kHeight, 8, 3, 4);
  if (!screen) return false;
  // The frame's words are 0x00RRGGBB.
  screen->serverFormat.redShift = 16;
  screen->serverFormat.greenShift = 8;
  screen->serverFormat.blueShift = 0;
  screen->frameBuffer = static_cast<char*>(std::calloc(size_t(kWidth) * kHeight, 4));
  screen->desktopName = "Halcyra";
  screen->alwaysShared = TRUE;
  screen->listenInterface = bind.s_addr;
  screen->port = number;
  screen->autoPort = FALSE;
  // IPv4 only: the one address the setting names.
  screen->ipv6port = 0;
  screen->httpDir = nullptr;
  m_passwords[0] = strdup(password.c_str());
  screen->authPasswdData = m_passwords;
  screen->passwordCheck = &CheckPassword;
  m_shared.failures.store(0);
  m_shared.inputs.store(inputsEnabled);
  screen->screenData = &m_shared;
  screen->newClientHook = &OnNewClient;
  // Only a viewer allowed to operate hands its keys and pointer on; one
  // that watches is heard but changes nothing.
  screen->kbdAddEvent = &OnKey;
  screen->ptrAddEvent = &OnPointer;
  rfbInitServer(screen);
  if (screen->listenSock == RFB_INVALID_SOCKET) {
    std::free(screen->frameBuffer);
    rfbScreenCleanup(screen);
    OPENSSL_cleanse(m_passwords[0], password.size());
    std::free(m_passwords[0]);
    m_passwords[0] = nullptr;
    return false;
  }
  m_port = number;
  m_screen = screen;
  m_stop.store(false);
  m_thread = KernelCreateThreadWithPriority(&HRemoteFrameServer::ServeThreadProc, this, 0, 0);
  if (!m_thread) {
    Stop();
    return false;
  }
  return true;
}

void HRemoteFrameServer::ServeThreadProc(void* self) {
  HOperationSystem::NameCurrentThread("HRemoteFrameSrv");
  static_cast<HRemoteFrameServer*>(self)->Serve();
}

void HRemoteFrameServer::Serve() {
  auto* screen = static_cast<rfbScreenInfoPtr>(m_screen);
  uint64_t shown = 0;
  std::vector<uint32_t> frame;
  while (!m_stop.load() && rfbIsActive(screen)) {
    const uint64_t count = m_presenter.FrameCount();
    int32_t width = 0, height = 0;
    if (count != shown && m_presenter.CopyFrame(frame, width, height)) {
      shown = count;
      const int32_t w = std::min(width, kWidth), h = std::min(height, kHeight);
      auto* out = reinterpret_cast<uint32_t*>(screen->frameBuffer);
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(out + size_t(y) * kWidth, frame.data() + size_t(y) * size_t(width), size_t(w) * 4);
      rfbMarkRectAsModified(screen, 0, 0, w, h);
    }
    rfbProcessEvents(screen, kPollMicroseconds);
  }
}

void HRemoteFrameServer::Stop() {
  if (m_thread) {
    m_stop.store(true);
    KernelWaitForever(m_thread);
    KernelCloseHandle(m_thread);
    m_thread = nullptr;
  }
  if (auto* screen = static_cast<rfbScreenInfoPtr>(m_screen)) {
    rfbShutdownServer(screen, TRUE);
    std::free(screen->frameBuffer);
    screen->frameBuffer = nullptr;
    rfbScreenCleanup(screen);
    m_screen = nullptr;
  }
  if (m_passwords[0]) {
    OPENSSL_cleanse(m_passwords[0], std::strlen(m_passwords[0]));
    std::free(m_passwords[0]);
    m_passwords[0] = nullptr;
  }
  m_shared.clients.store(0);
  m_shared.inputs.store(false);
  m_port = 0;
}
