#pragma once
// The control panel's physical key port: the one place where the panel's
// bytes arrive (from the key thread) and where commands to it leave. It is
// a serial channel: the panel's protocol port reads the receive ring as any
// protocol port reads its channel. Beside the ring it latches the last full
// slider frame, so that the sliders can be read at any time.
//
// It also keeps the auxiliary queue of the external (deliver) device line,
// filled by that line's reader and drained by the deliver panel.
//
// Every chunk taken in raises the key port's data line; the auxiliary
// queue's chunks raise a line of their own.
#include <atomic>
#include <cstdint>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "zivudid/framework/commontool/HQueue.h"
#include "zivudid/application/periapp/keyboard/HKeyDevice.h"
#include "zivudid/application/periapp/serial/HSerialPort.h"
#include "zivudid/framework/simulator/HInputCapture.h"

// Raised after every chunk the key port took in.
constexpr uint32_t KEY_PORT_DATA_LINE = 0x1;
// Raised after every chunk of the external (deliver) device line: a line of
// its own, so that the panel's keys keep being decoded while it is in use.
constexpr uint32_t KEY_PORT_AUX_LINE = 0x8;
constexpr int32_t PANEL_SLIDERS = 8;

// Set while the panel's firmware is upgraded: commands are not sent then.
extern std::atomic<bool> KeyDeviceBusy;

class HPCKeyPhy : public HGeneralPort {
 public:
  static constexpr int32_t kAuxCapacity = 4096;
  static constexpr int32_t kScanCapacity = 8192;
  static constexpr uint8_t kSliderRest = kSliderRestPosition;

  // Made on first use; it takes the multi-function board's keyboard line.
  static HPCKeyPhy& Instance();
  ~HPCKeyPhy() override;

  bool SetBaudRate(const HSerialConfig&) override { return true; }
  // Commands leave through the device writer, not the send ring.
  void Send() override {}
  bool IsOpen() override { return true; }

  // Key thread: the chunk goes into the receive ring (the tail that finds
  // it full is lost), a full slider frame within it is latched.
  void OnReceive(const uint8_t* bytes, int32_t count);
  void GetSliderState(uint8_t out[PANEL_SLIDERS]);
  // Back to the state before any slider frame (tests, a new panel).
  void ResetSliderState();
  // Set after every chunk taken in (after its data line was raised).
  HOperationSystem::HEvent& ReceivedEvent() { return m_received; }

  // 0 without writing while the firmware is upgraded.
  int32_t WriteGuarded(const uint8_t* bytes, int32_t count);
  int32_t WriteRaw(const uint8_t* bytes, int32_t count);

  // Any thread; bytes that find the queue full are lost.
  void DeliverAux(const uint8_t* bytes, int32_t count);
  // Empties the queue; the first capacity bytes go to out, in order.
  // Answers how many went to out.
  int32_t DrainAux(uint8_t* out, int32_t capacity);

 private:
  HPCKeyPhy();
  HOperationSystem::HLock m_stateLock;
  HOperationSystem::HLock m_auxLock;
  uint8_t m_sliders[PANEL_SLIDERS];
  HQueue<uint8_t> m_aux{kAuxCapacity};
  HVirtualKeyCom m_writer;
  HOperationSystem::HEvent m_received{false, true};
};

// What the panel's application holds of the key port.
class HKeyHalInterface {
 public:
  virtual ~HKeyHalInterface() = default;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  // 8 when the latched sliders were copied to out; 0 when flag is set.
  virtual int32_t ReadSliderState(uint8_t* out, int32_t spare, int32_t flag) = 0;
  virtual bool Write(const uint8_t* bytes, int32_t count) = 0;
  // Around the application's reads of the receive ring.
  virtual void BeforeRead() = 0;
  virtual void AfterRead() = 0;
  virtual HGeneralPort* GetPort() = 0;
};
