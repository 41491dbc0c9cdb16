#pragma once
// The chips on the main board's SMBus: the hardware monitor (supply
// voltages, fan tachometers, board temperatures, alarm and mask registers),
// the PC module's temperature sensors and the board EEPROM with the LCD
// firmware image. HSmbusDev speaks to them through a bus: the host's
// i2c-dev adapter named by the configuration, else a simulated monitor chip
// and EEPROM that answer as the real ones do.
//
// Every operation stops at its first failed request, reports false and
// leaves its outputs as they were; the error line it would log is kept.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/application/periapp/driver/HBackboneDev.h"

// Slave addresses on the bus.
constexpr uint8_t SMBUS_MONITOR_CHIP = 0x58;
constexpr uint8_t SMBUS_MODULE_SENSOR_A = 0x2e;
constexpr uint8_t SMBUS_MODULE_SENSOR_B = 0x4c;

// The requests a bus takes; each reports false when it failed.
class HSmbusBus {
 public:
  virtual ~HSmbusBus() = default;
  virtual bool ReadByte(uint8_t slave, uint8_t reg, uint8_t& value) = 0;
  virtual bool WriteByte(uint8_t slave, uint8_t reg, uint8_t value) = 0;
  // answer 1 when the slave is there.
  virtual bool QueryPresence(uint8_t slave, uint8_t& answer) = 0;
  // Brackets the monitor chip's set-up.
  virtual bool BeginSetup() = 0;
  virtual bool EndSetup() = 0;
  virtual bool SetEepromAddress(uint32_t offset) = 0;
  virtual bool ReadEepromByte(uint32_t offset, uint8_t& value) = 0;
  // Whether the monitor chip's alert line is asserted. A bus without the
  // line answers true: its alarm registers are read on every pass.
  virtual bool AlertAsserted() = 0;
};

// A host SMBus adapter through i2c-dev (/dev/i2c-N). The board EEPROM is
// the 24C16 at 0x50..0x57 (eight pages of 256 bytes).
class HI2cDevBus : public HSmbusBus {
 public:
  explicit HI2cDevBus(std::string device) : m_device(std::move(device)) {}
  ~HI2cDevBus() override;
  bool Open();
  bool ReadByte(uint8_t slave, uint8_t reg, uint8_t& value) override;
  bool WriteByte(uint8_t slave, uint8_t reg, uint8_t value) override;
  bool QueryPresence(uint8_t slave, uint8_t& answer) override;
  bool BeginSetup() override { return m_fd >= 0; }
  bool EndSetup() override { return m_fd >= 0; }
  bool SetEepromAddress(uint32_t offset) override;
  bool ReadEepromByte(uint32_t offset, uint8_t& value) override;
  bool AlertAsserted() override { return true; }

 private:
  bool Select(uint8_t slave);
  std::string m_device;
  int m_fd = -1;
  int m_selected = -1;
};

// The monitor chip, the module's second temperature sensor and the EEPROM
// as registers of our own. Alarm registers clear when read, as the chip's
// do; a test sets alarms, makes requests fail and reads what was written.
class HSimSmbusBus : public HSmbusBus {
 public:
  static constexpr uint32_t kEepromSize = 2048;
  HSimSmbusBus();
  bool ReadByte(uint8_t slave, uint8_t reg, uint8_t& value) override;
  bool WriteByte(uint8_t slave, uint8_t reg, uint8_t value) override;
  bool QueryPresence(uint8_t slave, uint8_t& answer) override;
  bool BeginSetup() override;
  bool EndSetup() override;
  bool SetEepromAddress(uint32_t offset) override;
  bool ReadEepromByte(uint32_t offset, uint8_t& value) override;
  bool AlertAsserted() override;

  // Puts the board back as it left the factory: readings inside their
  // windows, no alarms, the module sensor at 0x4c only.
  void Reset();
  void SetRegister(uint8_t slave, uint8_t reg, uint8_t value);
  uint8_t Register(uint8_t slave, uint8_t reg);
  // Sets alarm bits (registers 0xb8, 0xbb..0xbd) and asserts the alert line.
  void RaiseAlarm(uint8_t reg, uint8_t bits);
  void SetPresent(uint8_t slave, bool present);
  // The set-up's completion bit (register 0x01, bit 7) never comes.
  void SetNeverReady(bool never) { m_neverReady = never; }
  // Requests from the nth on (counting from 1) fail; 0 lets all succeed.
  void FailFromRequest(int32_t n);
  int32_t Requests();
  struct Write {
    uint8_t slave, reg, value;
    friend bool operator==(const Write&, const Write&) = default;
  };
  std::vector<Write> TakeWrites();
  const std::array<uint8_t, kEepromSize>& Eeprom() const { return m_eeprom; }
  int32_t SetupsEnded();
  int64_t EepromAddress();

 private:
  bool Count();
  std::mutex m_lock;
  uint8_t m_regs[3][256] = {};
  bool m_present[3] = {true, false, true};
  std::array<uint8_t, kEepromSize> m_eeprom{};
  std::vector<Write> m_writes;
  bool m_neverReady = false;
  bool m_inSetup = false;
  int32_t m_setupsEnded = 0;
  int32_t m_requests = 0;
  int32_t m_failFrom = 0;
  int64_t m_eepromAddress = -1;
};

// Readings of the monitor chip.
struct HSmbusVoltages {
  float rail[8] = {};
};
struct HSmbusVoltLimits {
  // (high, low) for each rail.
  float high[8] = {};
  float low[8] = {};
};
struct HSmbusTachs {
  // CPU fan, left back, right, left front, left middle; raw counts.
  uint16_t count[5] = {};
};
struct HSmbusTemps {
  // Power board, main board, third sensor.
  float celsius[3] = {};
};
struct HSmbusModuleTemps {
  float cpuCore = 0;
  float moduleBoard = 0;
};

class HSmbusDev : public HBaseDevice {
 public:
  static constexpr int32_t kMaxReadyPolls = 1000;
  static HSmbusDev& Instance();

  // Opens the adapter of the configuration key SMBUS_DEVICE when it is
  // there, else the simulated chips; true either way once a bus is there.
  bool Open() override;
  void Close() override;
  bool IsOpen() override { return m_bus != nullptr; }
  // Tests: another bus (not owned); null closes.
  void SetBus(HSmbusBus* bus) { m_bus = bus; }
  HSimSmbusBus& SimulatedBus() { return m_simulated; }
  HSmbusBus* GetBus() const { return m_bus; }

  bool ReadByte(uint8_t slave, uint8_t reg, uint8_t* value);
  bool WriteByte(uint8_t slave, uint8_t reg, const uint8_t* value);
  bool AlertAsserted();
  bool InitAdt7462();
  // ORs the alert bits of the alarms that are set into word.
  bool GetAlertInfo(uint16_t* word);
  // Clears the mask bit of every alert bit given.
  bool UnMaskInterrupt(uint16_t bits);
  bool GetVoltValue(HSmbusVoltages* voltages);
  bool GetVoltLimitFloat(HSmbusVoltLimits* limits);
  bool GetTachValue(HSmbusTachs* tachs);
  bool GetTempValue(HSmbusTemps* temps);
  bool GetMonitorTemp(HSmbusModuleTemps* temps);
  bool ReadEepromBytes(uint32_t offset, uint32_t count, uint8_t* destination);

  // The error line of the last failure ("" after a success without one).
  std::string LastError();
  // The set-up block of the last initialisation.
  const std::array<uint8_t, 42>& SetupBlock() const { return m_setup; }

 private:
  HSmbusDev() = default;
  bool Read(uint8_t reg, uint8_t& value) { return m_bus && m_bus->ReadByte(SMBUS_MONITOR_CHIP, reg, value); }
  bool Write(uint8_t reg, uint8_t value) { return m_bus && m_bus->WriteByte(SMBUS_MONITOR_CHIP, reg, value); }
  bool Fail(const char* line);

  HSmbusBus* m_bus = nullptr;
  HSimSmbusBus m_simulated;
  HI2cDevBus* m_host = nullptr;
  std::array<uint8_t, 42> m_setup{};
  std::mutex m_errorLock;
  std::string m_lastError;
};
