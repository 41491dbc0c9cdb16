#pragma once
// The current probe link. Link types: 0 none (1 counts as none), 2 wireless
// without register path, 3 USB mass-storage probe, 4 USB probe, 5 wireless
// probe. Probe objects set the type from their own threads while the
// application thread reads it, so type, state and channel count are atomic,
// and a type change moves type and state together.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Which probes sit in the sockets and which one the imaging runs with.
// Application thread only.
struct HProbeSockets {
  uint8_t multiSocket = 0;  // a socket selector is there
  std::array<int32_t, 3> ids{};  // 0: empty
  int32_t count = 3;        // 4 once a scan found a volume probe
  int32_t current = 0;      // 0..2
  int32_t inUse = 0;        // the probe the imaging runs with
  int32_t mode = 0;         // 0 board without selector, 2 selector or no board, else the selector's
  int32_t swingAngle = 0;
};

class HProbeLink;
class HVolumeProbeData;

// The volume-probe motor commands the link forwards to (the imaging side's
// command manager installs itself; without it a volume probe's motor is
// never planned or started).
class HVolumeMotorCommands {
 public:
  virtual ~HVolumeMotorCommands() = default;
  virtual bool ReadMotorBoardVersion(uint32_t& version) = 0;
  virtual bool IsReady() const = 0;
  virtual void SetSwingAngle(uint32_t value) = 0;
  virtual void SetProbeData(const HVolumeProbeData* data) = 0;
  virtual bool Start(bool probePresent) = 0;
  virtual void Stop(bool probePresent) = 0;
};

// What the link asks of the layers above the engine: the answer to a lost
// link, and the socket selector with the probe store behind it. The imaging
// tree installs its own while it stands; without one, nothing answers.
class HProbeLinkHost {
 public:
  virtual ~HProbeLinkHost() = default;
  // Called on whichever thread lost the link, after the state is cleared.
  virtual void LinkLost() = 0;
  virtual void SelectSocket(int32_t socket) = 0;
  virtual void ScanProbes(HProbeLink& link, std::array<int32_t, 3>& ids, uint8_t& multiSocket) = 0;
  // Every open USB probe closed (the power-off's way out).
  virtual void CloseUsbProbes() {}
  // The USB probe manager's probe selected again when it lost it.
  virtual void ReopenUsbProbe(HProbeLink&) {}
  // The id of the probe in the current socket, as the selector reads it.
  virtual int32_t CurrentSocketProbeId(HProbeLink& link);
  static int32_t SocketProbeId(const HProbeSockets& sockets) {
    const int32_t c = sockets.current;
    return c >= 0 && c <= 2 ? sockets.ids[static_cast<size_t>(c)] : 0;
  }
};

class HProbeLink {
 public:
  static HProbeLink& GetInstance() {
    static HProbeLink link;
    return link;
  }
  int32_t GetLinkType() const { return m_linkType.load(); }
  // A USB link is never replaced by a wireless one. Losing the link (a type
  // below 2) clears the state and tells the host; any link marks the probe
  // linked, a wireless one ready unless a probe dialog is open.
  // A new wireless link restarts its streams first (outside the lock, so
  // that the restart may read the link) and is ready only after that.
  void SetLinkType(int32_t type) {
    {
      std::lock_guard<std::mutex> hold(m_change);
      const int32_t current = m_linkType.load();
      if (type == current) return;
      if (IsUsbLink(current) && IsWirelessLink(type)) return;
      m_linkType.store(type);
      m_state.store(type > 1 ? 1 : 0);
    }
    if (type > 1) {
      if (!IsWirelessLink(type)) return;
      if (StreamReset reset = m_streamReset.load()) reset(type);
      std::lock_guard<std::mutex> hold(m_change);
      if (m_linkType.load() == type && m_state.load() == 1 && !m_dialogOpen.load()) m_state.store(2);
      return;
    }
    if (LossHold& held = HeldLoss(); held.depth > 0) {
      held.pending = true;
      return;
    }
    if (HProbeLinkHost* host = m_host.load()) host->LinkLost();
  }
  // A section of the USB device's that holds the lock its frame reader
  // takes: a link lost inside it is told to the host only when the
  // outermost such section of the thread has ended, as the host's answer
  // freezes the imaging and so waits for that reader. Declared before the
  // section's lock guard, so that the guard lets go first.
  class HoldLossNotice {
   public:
    HoldLossNotice() { ++HeldLoss().depth; }
    ~HoldLossNotice() {
      LossHold& held = HeldLoss();
      if (--held.depth > 0 || !held.pending) return;
      held.pending = false;
      if (HProbeLinkHost* host = GetInstance().m_host.load()) host->LinkLost();
    }
    HoldLossNotice(const HoldLossNotice&) = delete;
    HoldLossNotice& operator=(const HoldLossNotice&) = delete;
  };
  // What restarts the streams of a wireless link (the imaging start-up
  // installs it; none: nothing to restart).
  using StreamReset = void (*)(int32_t type);
  void SetStreamReset(StreamReset reset) { m_streamReset.store(reset); }
  static bool IsUsbLink(int32_t type) { return type == 3 || type == 4; }
  static bool IsWirelessLink(int32_t type) { return type == 2 || type == 5; }
  // 0 no probe, 1 probe linked, 2 wireless link ready.
  int32_t GetState() const { return m_state.load(); }
  void SetState(int32_t state) {
    std::lock_guard<std::mutex> hold(m_change);
    if (m_state.load() != state) m_state.store(state);
  }
  bool IsLinked() const { return m_state.load() != 0; }
  // Receive channels of the probe's front end (32 until the probe says).
  int32_t GetChannelCount() const { return m_channels.load(); }
  void SetChannelCount(int32_t channels) { m_channels.store(channels); }
  HProbeSockets& Sockets() { return m_sockets; }
  int32_t GetSocketCount() const { return m_sockets.count; }
  // A probe patient dialog of the USB or wireless probe is shown.
  bool IsDialogOpen() const { return m_dialogOpen.load(); }
  void SetDialogOpen(bool open) { m_dialogOpen.store(open); }
  // Where the probe and exam dialog puts its socket buttons: right to left,
  // all enabled.
  static void GetSocketLayout(int32_t index[3], uint8_t enabled[3]) {
    for (int32_t i = 0; i < 3; ++i) {
      index[i] = 2 - i;
      enabled[i] = 1;
    }
  }
  // A wireless probe's id when its terminal gives none (a service setting;
  // 0: none).
  void SetProbeIdOption(int32_t id) { m_probeIdOption.store(id); }
  int32_t GetProbeIdOption() const { return m_probeIdOption.load(); }

  // Null: no host.
  void SetHost(HProbeLinkHost* host) { m_host.store(host); }

  // The mechanical volume probes.
  static bool IsVolumeProbeId(int32_t id) { return id == 216 || id == 231 || id == 232; }
  // Through the volume-probe command manager (application thread). Null:
  // none.
  void SetVolumeCommands(HVolumeMotorCommands* commands) { m_volume = commands; }
  bool ReadMotorBoardVersion(uint32_t& version) { return m_volume && m_volume->ReadMotorBoardVersion(version); }
  bool IsVolumeCommandReady() const { return m_volume && m_volume->IsReady(); }
  void SetSwingAngle(uint32_t value) {
    m_sockets.swingAngle = static_cast<int32_t>(value);
    if (m_volume) m_volume->SetSwingAngle(value);
  }
  void SetVolumeProbeData(const HVolumeProbeData* data) {
    if (m_volume) m_volume->SetProbeData(data);
  }
  // Only a volume probe in use has a motor; it is present when the current
  // socket holds it.
  void StartVolumeMotor() {
    if (m_volume && IsVolumeProbeId(m_sockets.inUse)) m_volume->Start(VolumeProbePresent());
  }
  void StopVolumeMotor() {
    if (m_volume && IsVolumeProbeId(m_sockets.inUse)) m_volume->Stop(VolumeProbePresent());
  }

  // Through the host's socket selector:
  // Socket 0..2 becomes current, anything else (-1) keeps it; the selector
  // switches to the current one either way.
  void SelectSocket(uint32_t socket) {
    if (socket <= 2) m_sockets.current = static_cast<int32_t>(socket);
    if (HProbeLinkHost* host = m_host.load()) host->SelectSocket(m_sockets.current);
  }
  // The connected, supported probes of the three sockets and whether a
  // socket selector is there; tells the probe slots whether one was refused.
  void ScanProbes(std::array<int32_t, 3>& ids, uint8_t& multiSocket) {
    if (HProbeLinkHost* host = m_host.load()) host->ScanProbes(*this, ids, multiSocket);
  }
  // After a low-power phase the link is opened again: a USB probe through
  // the host's probe manager, a wireless link by restarting its streams.
  // Without a link there is nothing to open.
  void Reconnect() {
    const int32_t type = m_linkType.load();
    if (IsUsbLink(type)) {
      if (HProbeLinkHost* host = m_host.load()) host->ReopenUsbProbe(*this);
    } else if (IsWirelessLink(type)) {
      if (StreamReset reset = m_streamReset.load()) reset(type);
    }
  }
  // The stored socket set on the selector again; a socket above 2 (-1)
  // keeps the stored one.
  void Refresh(int32_t socket = -1) { SelectSocket(static_cast<uint32_t>(socket)); }
  // Through the host's USB probe manager; a USB link ends with them.
  void CloseUsbProbes() {
    if (HProbeLinkHost* host = m_host.load()) host->CloseUsbProbes();
  }
  // The probe slots' way back to a USB probe the manager lost; a wireless
  // link has no USB probe to open.
  void ReopenUsbProbe() {
    if (IsWirelessLink(m_linkType.load())) return;
    if (HProbeLinkHost* host = m_host.load()) host->ReopenUsbProbe(*this);
  }

 private:
  std::mutex m_change;
  std::atomic<int32_t> m_linkType{0};
  std::atomic<int32_t> m_state{0};
  std::atomic<int32_t> m_channels{32};
  std::atomic<bool> m_dialogOpen{false};
  std::atomic<int32_t> m_probeIdOption{0};
  std::atomic<StreamReset> m_streamReset{nullptr};
  // Probe threads lose links too, so the host is read atomically.
  std::atomic<HProbeLinkHost*> m_host{nullptr};
  struct LossHold {
    int32_t depth = 0;
    bool pending = false;
  };
  static LossHold& HeldLoss() {
    thread_local LossHold held;
    return held;
  }
  HProbeSockets m_sockets;
  HVolumeMotorCommands* m_volume = nullptr;

  bool VolumeProbePresent() {
    HProbeLinkHost* host = m_host.load();
    return (host ? host->CurrentSocketProbeId(*this) : HProbeLinkHost::SocketProbeId(m_sockets)) == m_sockets.inUse;
  }
};

// Without a selector: the probe the scan found in the current socket.
inline int32_t HProbeLinkHost::CurrentSocketProbeId(HProbeLink& link) { return SocketProbeId(link.Sockets()); }
