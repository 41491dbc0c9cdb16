#pragma once
// The simulated power board: where no board is connected it stands at the
// far end of a pseudo-terminal, whose other end the program opens as the
// power channel's tty. Its thread answers the PC's requests as the board's
// controller does (battery status, versions, reset, the told commands) and
// notes every request; what the board sends on its own (level, pack and
// supply reports) and the adapter coming and going are asked of it by the
// service screen and by tests.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/application/periapp/BatMonitor/HArmHexImage.h"
#include "zivudid/application/periapp/serial/HSimSerialDevice.h"

class HSimPowerBoard : public HSimSerialDevice {
 public:
  static HSimPowerBoard& Instance();
  ~HSimPowerBoard() override;

  // Stops the thread and forgets a frame begun.
  void Stop();

  // The packs: levels in %, presence (bit 0 left, bit 1 right), exception
  // flags and cycle counts, as the battery-status answer tells them.
  struct Packs {
    uint8_t presence = 3;
    uint8_t left = 100, right = 100;
    uint8_t leftFlags = 0, rightFlags = 0;
    uint16_t leftCycles = 12, rightCycles = 14;
    // The packs' own versions, as the battery-version answer tells them.
    uint16_t leftVersion = 0x0102, rightVersion = 0x0103;
  };
  void SetPacks(const Packs& packs);
  Packs GetPacks();
  // No answers at all, as a board whose controller hangs.
  void SetSilent(bool silent);

  // Send (the base's) sends bytes as they are (reports, cut frames, noise).
  // The level report (181) with the shown level.
  bool ReportLevel(uint8_t level);
  // A pack report (178 left, 180 right): flags bit 0 pulled out, bit 1 put in.
  bool ReportPack(bool left, uint8_t flags, uint8_t level, uint16_t leftCycles, uint16_t rightCycles);
  // A low pack voltage (182 left, 183 right) in millivolts.
  bool ReportLowVoltage(bool left, uint16_t millivolts);
  // The adapter came (false) or went (true): the board's adapter bit and
  // its power event.
  void SetOnBattery(bool onBattery);

  // The controller's boot loader, woken by the byte 0x08 and left by its
  // run frame; its flash is what the last update wrote.
  HSimArmLoader& Loader() { return m_loader; }
  bool InLoader();

  // Every frame the PC sent, in order (requests, echoes and single bytes).
  std::vector<std::vector<uint8_t>> Received();
  void ClearReceived();

 private:
  HSimPowerBoard() = default;
  void OnBytes(const uint8_t* bytes, size_t count) override;
  void Answer(const std::vector<uint8_t>& request);

  std::mutex m_lock;
  Packs m_packs;
  bool m_silent = false;
  std::vector<uint8_t> m_partial;
  HSimArmLoader m_loader;
  bool m_inLoader = false;
  std::vector<std::vector<uint8_t>> m_received;
};
