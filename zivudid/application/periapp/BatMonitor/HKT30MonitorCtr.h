#pragma once
// The power board's controller: the process-wide object through which the
// program sends the board its commands and waits for their answers, over
// slot 15 of the port manager. The protocol port (object 379) cuts the
// board's frames out of what arrives; the answers a command waits for are
// taken from its queue, and what the board sends on its own is left there
// for the report intake (object 380).
//
// On this host the power channel is a tty: the one the setting
// "POWER_BOARD_PORT" names, else the simulated board's pseudo-terminal.
// Answers are awaited on the channel's received event with a time-out,
// never by spinning.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

constexpr int32_t BATTERY_PORT_ID = 379;
constexpr int32_t BATTERY_INTAKE_ID = 380;
constexpr int32_t POWER_PORT_MAIL_DATA = 20819;
constexpr int32_t POWER_PORT_MAIL_FRAMES = 20821;
constexpr uint32_t POWER_EVENT_LINE = 0x20000000u;
constexpr uint32_t SMBUS_ALERT_LINE = 0x40000000u;

// Power-event bits.
enum HPowerEventBit : uint32_t {
  POWER_EVENT_ALARM = 0x01,
  POWER_EVENT_ADAPTER_ON = 0x02,
  POWER_EVENT_ADAPTER_OFF = 0x04,
  POWER_EVENT_I2C = 0x08,
  POWER_EVENT_READ_ADAPTER = 0x10,
  POWER_EVENT_POWER_OFF = 0x20,
  POWER_EVENT_ON_BATTERY = 0x80,
  POWER_EVENT_ON_MAINS = 0x100,
  POWER_EVENT_IP_FAILED = 0x200,
  POWER_EVENT_IP_CONFLICT = 0x400,
  POWER_EVENT_STATIC_IP_USED = 0x2000,
};

class HBatteryProtocolPort : public HProtocolPort {
 public:
  HBatteryProtocolPort() : HProtocolPort(nullptr, BATTERY_PORT_ID) {}
  const char* GetClassName() const override { return "HBatteryProtocolPort"; }
  void OnMail(HMessage& record) override;
  // Moves whole frames from the channel's receive ring into the queue.
  void ParseReceived() override;
  std::deque<uint8_t>& Queue() { return m_queue; }

 private:
  // What came from the ring but is not yet a whole frame.
  std::deque<uint8_t> m_partial;
  std::deque<uint8_t> m_queue;
};

// The six bytes the board monitor keeps here after every change.
struct HBatteryCache {
  uint8_t leftLevel = 0, rightLevel = 0, shownLevel = 0;
  uint8_t leftPresent = 0, rightPresent = 0, bothPresent = 0;
};

class HKT30MonitorCtr {
 public:
  static constexpr int32_t kAnswerUs = 1000000;
  static constexpr int32_t kPendingCapacity = 200;
  // Ticks (10 ms) after a reset before the next command goes out.
  static constexpr uint32_t kResetSettleTicks = 50;
  static constexpr uint32_t kPendingAgeTicks = 1000;

  // Created on the first call: the channel of slot 15 opened, the protocol
  // port attached, the not-reset state set.
  static HKT30MonitorCtr& Instance();
  static bool Exists();
  static void Release();

  // Commands; each false when refused, not sent or not answered in time.
  bool Reset();
  bool ShakeHand(uint8_t status[13]);
  bool GetFirmwareVer(int32_t& version);
  bool GetCardVer(int32_t& version);
  bool SelfTest();
  bool GetPowerBoardTemp(int32_t& temperature);
  bool SetArmValue(uint8_t value);
  bool GetArmStatus();
  bool ChargeBattery();
  bool UnChargeBattery();
  bool GetBatteryTemp(float& left, float& right);
  bool GetBatteryVol(int32_t& left, int32_t& right);
  bool GetBatteryCap(int32_t& left, int32_t& right);
  bool GetBatteryCycle(int32_t& left, int32_t& right);
  bool GetBatteryCur(int32_t& left, int32_t& right);
  // The packs' two permanent-failure words: page 0 or 1.
  bool GetBatteryPf(int32_t page, int32_t& left, int32_t& right);
  // The board's fixed 9.5 V supply, as its two readings.
  bool Query95FixedVol(int32_t& first, int32_t& second);
  // Every identification in one answer; the card version is -1 when the
  // board has none.
  struct IdInfo {
    int32_t cardVersion = -1;
    int32_t firmwareVersion = 0;
    int32_t extra = 0;
    int32_t first = 0, second = 0;
  };
  bool GetAllIdInfo(IdInfo& info);
  // Told with no sequence number; the board answers with the code alone.
  bool SetTemperatureThreshold(uint8_t value);
  // The packs' own versions and which packs answered (bit 0 left, bit 1
  // right); every output place must be given.
  bool GetBatVer(int32_t* left, int32_t* right, int32_t* state);
  // Set and limit groups of four values each; mode: three flag bytes.
  // Within the settle time after a reset the setting is held, as the
  // notices are, and true tells that it was taken: it goes out, awaiting
  // its answer, before the next command or on the first idle tick after.
  bool SetPhvVolt(const int32_t set[4], const int32_t limits[4], const uint8_t mode[3]);
  // What the board takes of a group: in its own units, false when a value
  // lies outside the bounds (the lower ones hold only for a group whose
  // first value is set). Callers build their commands to pass it.
  static bool PhvGroupInRange(const int32_t group[4], uint8_t mode0, uint32_t out[4]);
  // Told without waiting: their answers come as reports.
  void ShutDown();
  void NotifyScanStop();
  void NotifyScanStart();

  void SendRaw(const uint8_t* bytes, int32_t count);
  // The channel at another speed (the boot loader's 57600 baud and back),
  // its rings and the frames cut from them emptied.
  bool SetChannelSpeed(uint32_t baud);
  bool WaitFor(uint8_t code, std::vector<uint8_t>& answer, int32_t timeoutUs);
  // An answered or lost pending command: sweep false takes the entry of the
  // code, sweep true drops every entry older than its age.
  void CheckPending(uint8_t code, bool sweep);
  int32_t PendingCount();

  // Any thread, with or without a controller: the flag words for the board
  // monitor, under one lock.
  static void PostPowerEvents(uint32_t bits);
  static uint32_t TakePowerEvents();
  static void PostAlertEvents(uint32_t bits);
  static uint32_t TakeAlertEvents();
  // Posts the bits and wakes the board monitor through its line.
  static void SignalPowerEvents(uint32_t bits);
  static void SignalAlertEvents(uint32_t bits);

  bool IsAdapterPresent(bool& present);
  bool IsNotReset() const { return m_notReset; }
  bool IsPortOpen() const { return m_channel != nullptr; }
  uint8_t GetPhvMode() const { return m_phvMode; }
  const int32_t* GetPhvLimits() const { return m_lastLimits; }
  HBatteryProtocolPort& Port() { return m_port; }
  HBatteryCache& BatteryCache() { return m_cache; }
  uint16_t& AlertFlags() { return m_alertFlags; }

  // Tests: the answer wait, the clock and the sleep of the reset settle.
  void SetAnswerTimeoutUs(int32_t us) { m_answerUs = us; }
  void SetClock(uint32_t (*ticks)(), void (*sleepTicks)(int32_t));

 private:
  HKT30MonitorCtr();
  ~HKT30MonitorCtr();
  struct Pending {
    uint8_t code;
    uint32_t tick;
    uint8_t sequence;
  };
  uint8_t NextSequence();
  // The common checks: board open, (unless told otherwise) reset done, and
  // the settle time after a reset passed.
  bool Preamble(bool checkReset);
  void Write(const std::vector<uint8_t>& bytes);
  // Sends the code (its payload, then the sequence number) and waits.
  bool Ask(uint8_t code, const std::vector<uint8_t>& payload, std::vector<uint8_t>& answer, const char* failure,
           bool checkReset = true);
  void SendPending(uint8_t code);
  // Within the settle time after a reset (a command would sleep it out).
  bool Settling() const;
  // Settling on an open line: what awaits no answer now is held.
  bool HoldsWhileSettling() const;
  // Notices and the held rail setting, in the order they were told.
  void SendHeldNotices();
  // A rail setting's request (without its sequence number) sent, and its
  // answer awaited.
  bool WriteRails(std::vector<uint8_t> request);
  void WriteNotice(uint8_t code);

  HGeneralPort* m_channel = nullptr;
  HBatteryProtocolPort m_port;
  uint8_t m_sequence = 0;
  std::atomic<bool> m_notReset{true};
  uint32_t m_resetTick = 0;
  // The settle time after the last reset has been waited for.
  std::atomic<bool> m_settled{false};
  std::deque<Pending> m_pending;
  // Notices told while the board settled, sent once it has; the code of
  // the rail setting stands for the request held beside.
  std::vector<uint8_t> m_heldNotices;
  std::vector<uint8_t> m_heldRails;
  int32_t m_lastSet[4] = {}, m_lastLimits[4] = {};
  bool m_phvKnown = false;
  uint8_t m_phvMode = 0;
  HBatteryCache m_cache;
  uint16_t m_alertFlags = 0;
  int32_t m_answerUs = kAnswerUs;
  uint32_t (*m_ticks)();
  void (*m_sleep)(int32_t);
};

// The diagnostic trace of the power board's objects: the last lines are
// kept (tests and the service screen read them), nothing is written.
void PowerTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::vector<std::string> PowerTraceLines();
void ClearPowerTrace();

// The power channel's tty: the setting's, else the simulated board's.
std::string PowerBoardPortPath();
