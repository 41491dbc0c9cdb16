#pragma once
// The remote desktop's screen sharing, inside the program: a VNC server
// that shows the composed frame (as the presenter last got it) to a viewer
// that knows the password. It listens only on the configured address
// (loopback unless the setting names another) and keeps the password in
// memory, never in a file. One thread of its own serves the viewers. When
// the user allowed remote control, a viewer's keys and pointer go into the
// presenter's queue, which the main window hands on as its own input.
#include <atomic>
#include <cstdint>
#include <string>

#include "src/kernel/KernelGlue.h"

class HPresenter;

class HRemoteFrameServer {
 public:
  static constexpr const char* kAddressSetting = "RemoteDesktopAddress";
  static constexpr const char* kPortSetting = "RemoteDesktopPort";
  static constexpr int32_t kDefaultPort = 5900;
  // Wrong passwords in a row after which no viewer is let in until the
  // service is started again.
  static constexpr int32_t kMaxFailures = 5;

  explicit HRemoteFrameServer(HPresenter& presenter) : m_presenter(presenter) { m_shared.presenter = &presenter; }
  ~HRemoteFrameServer();
  HRemoteFrameServer(const HRemoteFrameServer&) = delete;
  HRemoteFrameServer& operator=(const HRemoteFrameServer&) = delete;

  // What the server's thread shares with its viewers' callbacks.
  struct Shared {
    HPresenter* presenter = nullptr;
    std::atomic<int32_t> clients{0};
    std::atomic<bool> inputs{false};
    std::atomic<int32_t> failures{0};
  };

  // Listens on the settings' address and port (0: one the system picks);
  // false when the address is not an IPv4 address or the port cannot be had.
  // inputsEnabled: the viewer may operate the program, not only watch.
  bool Start(const std::string& password, bool inputsEnabled = false);
  void Stop();
  bool IsRunning() const { return m_thread != nullptr; }
  int32_t Port() const { return m_port; }
  bool IsClientConnected() const { return m_shared.clients.load() > 0; }

 private:
  static void ServeThreadProc(void* self);
  void Serve();

  HPresenter& m_presenter;
  void* m_screen = nullptr;  // rfbScreenInfo
  char* m_passwords[2] = {nullptr, nullptr};
  KernelHandle m_thread = nullptr;
  std::atomic<bool> m_stop{false};
  Shared m_shared;
  int32_t m_port = 0;
};
