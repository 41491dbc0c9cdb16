// The remote desktop's in-process screen sharing seen by a real viewer:
// vncsnapshot with the right password gets the presented frame (JPEG, read
// by PIL, within its loss); with a wrong one it gets nothing. The server
// listens on the configured address only. The Remote Desktop item runs the
// password dialog, starts the sharing, and the next time asks to end it.
// A viewer of the VNC library's own client operates the program when the
// user allowed remote control, and only watches otherwise.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
extern "C" {
#include <rfb/rfbclient.h>
#include <rfb/rfbproto.h>
}

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/BoxTexts.h"
#include "support/RightsStandIn.h"
#include "support/PilPixels.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HRemoteDesktop.h"
#include "zivudid/application/maintenance/HRemoteFrameServer.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "src/kernel/HInputQueues.h"
#include "support/InputRingRecords.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HRemoteInput.h"

namespace {

// vncsnapshot with a password file of the viewer's own form.
int ViewerSnapshot(const TempRoot& root, const char* password, int32_t port, const std::string& out) {
  std::string file = root.Path() + "/passwd";
  std::filesystem::remove(file);
  std::string text = password;
  EXPECT_EQ(rfbEncryptAndStorePasswd(text.data(), file.data()), 0);
  return RunProgram({"vncsnapshot", "-quiet", "-passwd", file, "-quality", "100", "127.0.0.1::" + std::to_string(port), out},
                    "", {}, true)
      .status;
}

void QuietClientLog(const char*, ...) {}

// A viewer of the library's client: it connects with the password, waits
// for its first picture, sends what `send` sends and asks for the whole
// picture again, and returns once that picture came, when the server has
// read everything sent before the request. False when it was refused or
// no picture came before the deadline.
bool OperateAsViewer(int32_t port, const char* password, const std::function<void(rfbClient*)>& send) {
  rfbClientLog = rfbClientErr = &QuietClientLog;
  static int tag;
  static std::string secret;
  secret = password;
  rfbClient* client = rfbGetClient(8, 3, 4);
  client->GetPassword = [](rfbClient*) { return strdup(secret.c_str()); };
  client->FinishedFrameBufferUpdate = [](rfbClient* c) { ++*static_cast<int*>(rfbClientGetClientData(c, &tag)); };
  int pictures = 0;
  rfbClientSetClientData(client, &tag, &pictures);
  std::free(client->serverHost);
  client->serverHost = strdup("127.0.0.1");
  client->serverPort = port;
  if (!rfbInitClient(client, nullptr, nullptr)) return false;  // frees the client
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto waitFor = [&](int count) {
    while (pictures < count && std::chrono::steady_clock::now() < deadline) {
      const int ready = WaitForMessage(client, 100000);
      if (ready < 0 || (ready > 0 && !HandleRFBServerMessage(client))) return false;
    }
    return pictures >= count;
  };
  bool ok = waitFor(1);
  if (ok) {
    send(client);
    ok = SendFramebufferUpdateRequest(client, 0, 0, 1368, 768, FALSE) && waitFor(2);
  }
  // The picture's memory is the caller's to free.
  std::free(client->frameBuffer);
  client->frameBuffer = nullptr;
  rfbClientCleanup(client);
  return ok;
}

// The viewer types "a" and clicks at (30, 40).
void TypeAndClick(rfbClient* client) {
  SendKeyEvent(client, 'a', TRUE);
  SendKeyEvent(client, 'a', FALSE);
  SendPointerEvent(client, 30, 40, 1);
  SendPointerEvent(client, 30, 40, 0);
}

class RemoteFrame : public ::testing::Test {
 protected:
  RemoteFrame() {
    Configure("RemoteDesktopPort=0\n");
    // Bands of colour and a grey ramp: a picture a wrong offset or channel
    // order would not match.
    frame.resize(size_t(1368) * 768);
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < 1368; ++x) {
        const uint32_t band = static_cast<uint32_t>(y / 96);
        const uint32_t grey = static_cast<uint32_t>(x * 255 / 1367);
        frame[size_t(y) * 1368 + size_t(x)] = band % 3 == 0 ? grey << 16 : band % 3 == 1 ? grey << 8 : grey;
      }
    presenter.Present(frame.data(), 1368, HRect(0, 0, 1368, 768));
  }
  ~RemoteFrame() override { HEnvironmentConfig::Instance().Reset(); }
  void Configure(const std::string& lines) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
    int Snapshot(const char* password, const std::string& out) { return ViewerSnapshot(root, password, server.Port(), out); }
  TempRoot root;
  HHeadlessPresenter presenter;
  HRemoteFrameServer server{presenter};
  std::vector<uint32_t> frame;
};

TEST_F(RemoteFrame, AViewerWithThePasswordSeesThePresentedFrame) {
  ASSERT_TRUE(server.Start("Scan4vet"));
  ASSERT_GT(server.Port(), 0);
  const std::string shot = root.Path() + "/shot.jpg";
  ASSERT_EQ(Snapshot("Scan4vet", shot), 0);
  const std::vector<uint32_t> seen = PilRgbPixels(shot);
  ASSERT_EQ(seen.size(), frame.size());
  // JPEG's loss: every channel close, on average very close.
  int64_t total = 0;
  int32_t worst = 0;
  for (size_t i = 0; i < frame.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int32_t d = std::abs(static_cast<int32_t>((seen[i] >> shift) & 0xFF) - static_cast<int32_t>((frame[i] >> shift) & 0xFF));
      total += d;
      worst = std::max(worst, d);
    }
  EXPECT_LT(static_cast<double>(total) / (frame.size() * 3.0), 2.0);
  EXPECT_LT(worst, 48);

  const std::string refused = root.Path() + "/refused.jpg";
  EXPECT_NE(Snapshot("Scan4vex", refused), 0);
  EXPECT_FALSE(std::filesystem::exists(refused));
  server.Stop();
  EXPECT_FALSE(server.IsRunning());
}

TEST_F(RemoteFrame, AViewerAllowedToOperateTypesAndClicksOneThatWatchesDoesNot) {
  ResetInputRing();
  ClearUiInputs();
  ResetInputCaptureGlobals();
  ASSERT_TRUE(server.Start("Scan4vet", false));
  ASSERT_TRUE(OperateAsViewer(server.Port(), "Scan4vet", &TypeAndClick));
  server.Stop();
  EXPECT_TRUE(presenter.TakeRemoteInput().empty());

  ASSERT_TRUE(server.Start("Scan4vet", true));
  ASSERT_TRUE(OperateAsViewer(server.Port(), "Scan4vet", &TypeAndClick));
  // A viewer with a wrong password is not heard at all, not even leaving.
  EXPECT_FALSE(OperateAsViewer(server.Port(), "Scan4vex", &TypeAndClick));
  server.Stop();
  std::vector<HRemoteInputRecord> records = presenter.TakeRemoteInput();
  std::vector<std::string> seen;
  for (const HRemoteInputRecord& r : records)
    seen.push_back(r.kind == HRemoteInputRecord::KEY       ? "key " + std::to_string(r.keysym) + (r.down ? " down" : " up")
                   : r.kind == HRemoteInputRecord::POINTER ? "pointer " + std::to_string(r.x) + "," +
                                                                 std::to_string(r.y) + " " + std::to_string(r.buttons)
                                                           : std::string("left"));
  EXPECT_EQ(seen, (std::vector<std::string>{"key 97 down", "key 97 up", "pointer 30,40 1", "pointer 30,40 0", "left"}));

  // Handed on as the window's own input: the key "a", a press and a release.
  HRemoteInputTranslator translator;
  for (const HRemoteInputRecord& r : records) translator.Deliver(r);
  const std::string at = std::to_string((40 << 16) | 30);
  EXPECT_EQ(TakeInputRingRecords(), (std::vector<std::string>{"0,97,0", "8," + at + ",0", "9," + at + ",0"}));
  ResetInputCaptureGlobals();
}

TEST_F(RemoteFrame, TheServerTakesOnlyAnIpv4AddressAndAPassword) {
  EXPECT_FALSE(server.Start(""));
  Configure("RemoteDesktopPort=0\nRemoteDesktopAddress=::1\n");
  EXPECT_FALSE(server.Start("Scan4vet"));
  Configure("RemoteDesktopPort=0\nRemoteDesktopAddress=127.0.0.2\n");
  ASSERT_TRUE(server.Start("Scan4vet"));
  // Bound to 127.0.0.2: the loopback address 127.0.0.1 has no listener.
  EXPECT_NE(Snapshot("Scan4vet", root.Path() + "/other.jpg"), 0);
}

// A raw viewer's attempt: the protocol version, VNC authentication, and a
// response of its own; answers the server's verdict (0 accepted, 1 refused,
// -1 the connection ended first).
int RawAttempt(int32_t port, const uint8_t response[16]) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int verdict = -1;
  auto readAll = [&](void* out, size_t n) { return recv(fd, out, n, MSG_WAITALL) == static_cast<ssize_t>(n); };
  char version[12];
  uint8_t count = 0, challenge[16], result[4];
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && readAll(version, 12) &&
      send(fd, "RFB 003.008\n", 12, MSG_NOSIGNAL) == 12 && readAll(&count, 1) && count > 0) {
    std::vector<uint8_t> types(count);
    const uint8_t vncAuth = 2;
    if (readAll(types.data(), count) && send(fd, &vncAuth, 1, MSG_NOSIGNAL) == 1 && readAll(challenge, 16) &&
        send(fd, response, 16, MSG_NOSIGNAL) == 16 && readAll(result, 4))
      verdict = result[3] == 0 ? 0 : 1;
  }
  close(fd);
  return verdict;
}

// Hostile viewers: garbage instead of the protocol, a hundred wrong
// responses in a row, fifty connections held open at once. The server
// stays up for the viewer who has the password, refuses it once a run of
// wrong responses has locked the service (until it is started again), and
// takes only a few viewers at a time.
TEST_F(RemoteFrame, HostileViewersLockTheServiceAndLeaveItServing) {
  ASSERT_TRUE(server.Start("Scan4vet"));
  // Garbage.
  for (int i = 0; i < 20; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    std::string junk(4096, '\0');
    for (size_t k = 0; k < junk.size(); ++k) junk[k] = static_cast<char>((k * 2654435761u + i) >> 7);
    send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
    close(fd);
  }
  EXPECT_TRUE(OperateAsViewer(server.Port(), "Scan4vet", [](rfbClient*) {})) << "garbage leaves the service serving";

  // Fifty viewers at once, none past the version exchange.
  std::vector<int> held;
  for (int i = 0; i < 50; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) held.push_back(fd);
  }
  const bool servedBeside50 = OperateAsViewer(server.Port(), "Scan4vet", [](rfbClient*) {});
  for (int fd : held) close(fd);
  std::printf("held connections: %zu, a viewer with the password beside them: %s\n", held.size(),
              servedBeside50 ? "served" : "refused");

  // A hundred wrong responses (each takes the server's turn, about a tenth
  // of a second).
  constexpr int kWrong = 100;
  uint8_t wrong[16];
  int refused = 0, ended = 0, accepted = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kWrong; ++i) {
    for (int k = 0; k < 16; ++k) wrong[k] = static_cast<uint8_t>(i * 31 + k * 7);
    const int v = RawAttempt(server.Port(), wrong);
    (v == 1 ? refused : v == 0 ? accepted : ended)++;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool rightAfter = OperateAsViewer(server.Port(), "Scan4vet", [](rfbClient*) {});
  std::printf("%d wrong responses: %d refused, %d accepted, %d cut off, in %.2f s; the right password after: %s\n",
              kWrong, refused, accepted, ended, seconds, rightAfter ? "accepted" : "refused");
  EXPECT_EQ(accepted, 0);
  EXPECT_FALSE(rightAfter) << "the run of wrong responses locks the service";
  server.Stop();
  ASSERT_TRUE(server.Start("Scan4vet"));
  EXPECT_TRUE(OperateAsViewer(server.Port(), "Scan4vet", [](rfbClient*) {})) << "started again, it serves";
}

TEST(RemoteDesktopPassword, LettersAndDigitsOfOneToEight) {
  const struct {
    const char* password;
    const char* error;  // null: accepted
  } cases[] = {{"Scan4vet", nullptr},
               {"Scan-vet", "Password can only consists of letters of the alphabet and decimal digits."},
               {"", "The minimal length of password is 1."},
               {"Scan4vets", "The maximal length of password is 8."},
               {"7", nullptr}};
  for (const auto& c : cases) {
    const char* error = URemoteDesktopPasswordDlg::CheckPassword(c.password);
    EXPECT_EQ(std::string(error ? error : "-"), std::string(c.error ? c.error : "-")) << c.password;
  }
}

class RemoteDesktopItem : public WidgetHarness {
 protected:
  RemoteDesktopItem() {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nRemoteDesktopPort=0\n");
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
    manager = new HRemoteDesktopManager(App());
  }
  ~RemoteDesktopItem() override {
    delete manager;
    HEnvironmentConfig::Instance().Reset();
  }
  URemoteDesktopPasswordDlg* Dialog() {
    for (HObject* c = SystemLayer()->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      if (auto* d = dynamic_cast<URemoteDesktopPasswordDlg*>(c)) return d;
    return nullptr;
  }
  void Toggle(std::vector<std::function<void()>> steps) {
    Script(std::move(steps));
    sender.SendMail(HRemoteDesktopManager::kId, HRemoteDesktopManager::kToggleMail, 0, 0);
    Settle();
  }
  TempRoot root;
  HObject sender;
  BoxTexts boxes{App()};
  RightsStub rights{App(), {HRemoteDesktopManager::kStartRight}};
  HRemoteDesktopManager* manager;
};

// Without the service right the item starts nothing and says so; the dialog
// never opens. With it, the dialog offers watching only: a viewer's keys and
// pointer reach nothing until the user ticks "Enable Remote Control".
TEST_F(RemoteDesktopItem, OnlyAServiceSessionSharesTheDesktopAndTheViewerOnlyWatchesUnlessChosen) {
  rights.held = {0, 1, 2, 3, 4, 5};  // an administrator's
  bool opened = false;
  Toggle({[&] {
    opened = Dialog() != nullptr;
    if (!opened) return;
    HChildMessage exit{URemoteDesktopPasswordDlg::kExit, WN_CLICK, 0, 0, 0};
    Dialog()->OnChildMail(exit);
  }});
  EXPECT_FALSE(opened);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Permission denied!"});
  EXPECT_FALSE(manager->IsRunning());

  rights.held = {HRemoteDesktopManager::kStartRight};
  bool ticked = true;
  Toggle({[&] {
    ASSERT_NE(Dialog(), nullptr);
    auto* box = dynamic_cast<HCheckBox*>(Dialog()->FindChildById(URemoteDesktopPasswordDlg::kRemoteControl));
    ASSERT_NE(box, nullptr);
    ticked = box->GetCheck();
    Dialog()->GetPasswordEdit()->SetText("Scan4vet");
    HChildMessage run{URemoteDesktopPasswordDlg::kRun, WN_CLICK, 0, 0, 0};
    Dialog()->OnChildMail(run);
  }});
  EXPECT_FALSE(ticked);
  ASSERT_TRUE(manager->IsRunning());
  HPresenter* presenter = GetFrameDeviceRegistry().Get(0)->GetDisplayDevice()->GetPresenter();
  presenter->TakeRemoteInput();
  ASSERT_TRUE(OperateAsViewer(manager->Port(), "Scan4vet", &TypeAndClick));
  boxes.answer = DIALOG_OK;
  Toggle({});
  EXPECT_FALSE(manager->IsRunning());
  EXPECT_TRUE(presenter->TakeRemoteInput().empty());
}

TEST_F(RemoteDesktopItem, TheDialogsPasswordStartsTheSharingAndTheNextChoiceEndsIt) {
  // A password with a hyphen is refused and the dialog stays; Exit leaves.
  Toggle({[&] {
            ASSERT_NE(Dialog(), nullptr);
            Dialog()->GetPasswordEdit()->SetText("Scan-vet");
            HChildMessage run{URemoteDesktopPasswordDlg::kRun, WN_CLICK, 0, 0, 0};
            Dialog()->OnChildMail(run);
          },
          [&] {
            ASSERT_NE(Dialog(), nullptr);
            HChildMessage exit{URemoteDesktopPasswordDlg::kExit, WN_CLICK, 0, 0, 0};
            Dialog()->OnChildMail(exit);
          }});
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Password can only consists of letters of the alphabet and decimal digits."});
  EXPECT_FALSE(manager->IsRunning());

  Toggle({[&] {
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->GetPasswordEdit()->SetText("Scan4vet");
    HChildMessage run{URemoteDesktopPasswordDlg::kRun, WN_CLICK, 0, 0, 0};
    Dialog()->OnChildMail(run);
  }});
  ASSERT_TRUE(manager->IsRunning());
  EXPECT_EQ(ViewerSnapshot(root, "Scan4vet", manager->Port(), root.Path() + "/screen.jpg"), 0);
  EXPECT_NE(ViewerSnapshot(root, "Scan4veX", manager->Port(), root.Path() + "/refused.jpg"), 0);

  // Running: the item asks, "Cancel" keeps it, "OK" ends it.
  boxes.texts.clear();
  boxes.answer = DIALOG_CANCEL;
  Toggle({});
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{"Remote Desktop Service is running, no client has connected, do you want to end the service?"});
  EXPECT_TRUE(manager->IsRunning());
  boxes.answer = DIALOG_OK;
  Toggle({});
  EXPECT_FALSE(manager->IsRunning());
}

// The service's steps: a password of one to eight characters, then whether
// the viewer may operate, then the start; one server at a time, and a stop
// only of one that runs. A viewer of a watch-only service is not heard.
TEST_F(RemoteDesktopItem, TheServiceStartsWithAPasswordOnceCarriesTheControlChoiceAndStopsOnlyWhatRuns) {
  HVNCServiceConfig config;
  EXPECT_FALSE(config.StartService());
  EXPECT_FALSE(config.SetPassword(""));
  EXPECT_FALSE(config.SetPassword("Scan4vets"));
  EXPECT_FALSE(config.StartService());
  EXPECT_FALSE(config.StopService());
  ASSERT_TRUE(config.SetPassword("Scan4vet"));
  ASSERT_TRUE(config.SetInputsEnabled(false));
  ASSERT_TRUE(config.StartService());
  EXPECT_FALSE(config.StartService());
  HPresenter* presenter = GetFrameDeviceRegistry().Get(0)->GetDisplayDevice()->GetPresenter();
  presenter->TakeRemoteInput();
  ASSERT_TRUE(OperateAsViewer(config.Port(), "Scan4vet", &TypeAndClick));
  EXPECT_TRUE(config.StopService());
  EXPECT_FALSE(config.IsRunning());
  EXPECT_FALSE(config.StopService());
  EXPECT_TRUE(presenter->TakeRemoteInput().empty());

  ASSERT_TRUE(config.SetInputsEnabled(true));
  ASSERT_TRUE(config.StartService());
  ASSERT_TRUE(OperateAsViewer(config.Port(), "Scan4vet", &TypeAndClick));
  config.Release();
  EXPECT_FALSE(config.IsRunning());
  EXPECT_EQ(presenter->TakeRemoteInput().size(), 5u);  // two keys, two pointer records, the viewer leaving
}

}  // namespace
