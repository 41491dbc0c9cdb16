#pragma once
// Board devices reached by the shell's serial panels.
//
// HDspPci: the DSP board's register file. No such board is on this host:
// a simulated one stands behind the same interface, present unless a test
// takes it away, and keeps what is written to it.
//
// HMultiFunDev: the multi-function board: its registers and channels through
// the board's driver (the simulated board unless another is installed), and
// its second ("keyboard") serial line, over which the deliver device talks.
// On this host that line is a tty, found as the board's device interface;
// what it receives goes to the receiver installed for it (the control
// panel's key port).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HMailbox.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"

class CComPort;

class HPci {
 public:
  virtual ~HPci() = default;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  virtual bool IsOpen() = 0;
};

class HDspPci : public HPci {
 public:
  static HDspPci& Instance();

  bool Open() override;
  bool Close() override;
  bool IsOpen() override { return m_open; }
  // False when the board is not open or the buffer is missing.
  bool ReadReg(uint32_t address, void* buffer, uint32_t size);
  bool WriteReg(uint32_t address, const void* buffer, uint32_t size);

  // The simulated board: whether it is there to be opened.
  void SetPresent(bool present) { m_present = present; }

 private:
  bool m_open = false;
  bool m_present = true;
  std::map<uint32_t, std::vector<uint8_t>> m_registers;
};

// The device-interface class of the multi-function board.
extern const HGuid kMultiFunBoardClass;

class HMultiFunDev {
 public:
  using LineReceiver = std::function<void(const uint8_t* bytes, int32_t count)>;

  static HMultiFunDev& Instance();
  ~HMultiFunDev();

  // Called on the line's reader thread with every chunk received.
  void SetKeyboardReceiver(LineReceiver receiver);
  // Opens the keyboard line (the first device of the board's class) when it
  // is not open; true when it is open.
  bool OpenKeyboardLine();
  void CloseKeyboardLine();
  // Sends the bytes on the keyboard line; result gets the count sent.
  bool SerialWrite(const uint8_t* buffer, int32_t length, uint32_t* result);
  // The keyboard line's speed (it is opened first when it is not open).
  bool SetKeyboardLineBaud(uint32_t baud);

  // The board's driver: nullptr puts the simulated board back.
  void SetDriver(HBoardDriver* driver);
  HSimMultiFunBoard& SimulatedBoard() { return m_simulated; }
  HBoardDriver* GetDriver() const { return m_driver; }
  void SetTimeoutMs(int32_t ms) { m_timeoutMs = ms; }
  // Open when a driver is there; requests open first and go ahead anyway.
  bool Open();
  void Close() { m_open = false; }
  bool IsOpen() const { return m_open; }

  // Registers. A failed read reports false and leaves 0 in its output.
  bool ReadReg(uint32_t reg, uint8_t* value);
  bool WriteReg(uint32_t reg, uint32_t value);
  bool ReadInterruptStatus(uint8_t* value);
  bool GetAdapterStatus(bool* present);
  bool ReadVersionByte(uint8_t* value);
  // Registers 51 (lowest) to 54.
  bool ReadVersionWord(uint32_t* value);
  // The board's word of the index, by a record read; false leaves 0.
  bool ReadRecord(uint32_t index, uint32_t* value);
  bool ReadFlag61(bool* set);
  bool SetAudio(bool on);
  bool WriteReg48(uint32_t value);
  // Levels whose low byte is above 20 are refused without a request.
  bool SetLevel75(uint32_t level);
  bool PulseLcdResetA();
  bool PulseLcdResetB();
  bool StartArmUpdate();
  bool StopArmUpdate();
  bool RegisterInterruptEvent();
  bool UnregisterInterruptEvent();

  // The power-board channel.
  bool SetPowerBaud(uint32_t baud);
  bool ResetPowerChannel();
  bool ReadPowerChannel(uint8_t* buffer, uint32_t size, uint32_t* count);
  // In pieces of 16 bytes and a last one with the rest; written counts what
  // the pieces that went through carried.
  bool WritePowerChannel(const uint8_t* data, uint32_t length, uint32_t* written);
  // The same pieces on the keyboard channel; written is the length asked.
  bool WriteKeyboardChannel(const uint8_t* data, uint32_t length, uint32_t* written);
  // Waits, without a time limit, until the power channel (0) or the keyboard
  // channel (1) has something, or a message is in the calling thread's
  // mailbox (2, only when one is given); -1 when the wait failed or the
  // calling thread was asked to stop.
  int32_t WaitChannelEvents(HOperationSystem::HMailbox* messages = nullptr);
  // The channels' events, found by the board's driver by their names.
  HOperationSystem::HEvent& PowerChannelEvent() { return m_powerEvent; }
  HOperationSystem::HEvent& KeyboardChannelEvent() { return m_keyboardEvent; }

 private:
  HMultiFunDev();
  bool Request(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
               uint32_t* transferred = nullptr);
  bool ReadBits(uint32_t reg, uint8_t mask, bool* set);
  bool WaitArm(bool set, int32_t pauseMs);
  bool WritePieces(uint32_t code, const uint8_t* data, uint32_t length, uint32_t* written);

  LineReceiver m_receiver;
  std::unique_ptr<CComPort> m_keyboardLine;
  HSimMultiFunBoard m_simulated;
  HBoardDriver* m_driver = &m_simulated;
  int32_t m_timeoutMs = 2000;
  bool m_open = false;
  bool m_interruptRegistered = false;
  HOperationSystem::HEvent m_powerEvent{false, true};
  HOperationSystem::HEvent m_keyboardEvent{false, true};
};
