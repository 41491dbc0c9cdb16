#pragma once
// Board devices reached by the shell's serial panels.
//
// HDspPci: the DSP board's register file. No such board is on this host:
// a simulated one stands behind the same interface, present unless a test
// takes it away, and keeps what is written to it.
//
// HMultiFunDev: the multi-function board's second ("keyboard") serial line,
// over which the deliver device talks. On this host the line is a tty,
// found as the board's device interface; what it receives goes to the
// receiver installed for it (the control panel's key port).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "pal/HLock.h"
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

 private:
  HMultiFunDev() = default;
  LineReceiver m_receiver;
  std::unique_ptr<CComPort> m_keyboardLine;
};
