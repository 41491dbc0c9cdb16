/*
 * Reads and sets up the monitoring chips on an SMBus, through either a host adapter or a simulated
 * bus. HSmbusDev turns register bytes into volts, counts, degrees and alert bits, and sends its
 * requests through the one HSmbusBus pointer that Open chooses. HI2cDevBus passes them to the
 * kernel with ioctl; HSimSmbusBus answers from register arrays under its lock, counts requests and
 * can make them fail. Both sides share the register tables at the top, so a change there moves the
 * simulated chip and the code that reads it together.
 */
#include "zivudid/application/periapp/driver/HSmbusDev.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"

namespace {

// Each alert bit of the word stands for one alarm bit and its mask bit.
struct AlertBit {
  // The bit in the alert word; position is the bit number used in both the alarm and the mask
  // register.
  uint16_t bit;
  uint8_t alarmReg, maskReg, position;
};
// Entry 0x0004, for example, is bit 4 of alarm register 0xbb, masked by bit 4 of 0x32. The
// registers named here must also stand in kAlarmRegs and kMaskRegs: GetAlertInfo and
// UnMaskInterrupt read only those, and one left out would look like a register of zeros.
constexpr AlertBit kAlertBits[] = {
    {0x0001, 0xbb, 0x32, 0}, {0x0002, 0xbb, 0x32, 1}, {0x0004, 0xbb, 0x32, 4}, {0x0008, 0xbb, 0x32, 7},
    {0x0010, 0xbc, 0x33, 3}, {0x0020, 0xbc, 0x33, 4}, {0x0040, 0xbc, 0x33, 7}, {0x0080, 0xbc, 0x33, 6},
    {0x0100, 0xb8, 0x30, 1}, {0x0200, 0xb8, 0x30, 3}, {0x0400, 0xb8, 0x30, 4}, {0x0800, 0xbd, 0x34, 0},
    {0x1000, 0xbd, 0x34, 2}, {0x2000, 0xbd, 0x34, 3}, {0x4000, 0xbd, 0x34, 6}, {0x8000, 0xbd, 0x34, 7}};
constexpr uint8_t kAlarmRegs[] = {0xb8, 0xbb, 0xbc, 0xbd};
constexpr uint8_t kMaskRegs[] = {0x30, 0x32, 0x33, 0x34};

constexpr uint8_t kVoltRegs[8] = {0xa3, 0xa5, 0x8b, 0x90, 0x91, 0x92, 0x94, 0x95};
// Volts per step for the first seven rails. The eighth has no plain factor, so GetVoltValue and
// GetVoltLimitFloat compute it apart.
constexpr double kVoltFactors[7] = {0.0625, 0.0625, 0.01573, 0.00625, 0.0094, 0.0172, 0.0078};
// High limit register first, then low, in the rail order of kVoltRegs.
constexpr uint8_t kLimitRegs[8][2] = {{0x7c, 0x6d}, {0x7d, 0x6e}, {0x49, 0x45}, {0x69, 0x72},
                                      {0x6a, 0x73}, {0x6b, 0x74}, {0x50, 0x77}, {0x4c, 0x76}};
// Low byte first, then high byte.
constexpr uint8_t kTachRegs[5][2] = {{0x98, 0x99}, {0x9c, 0x9d}, {0x9e, 0x9f}, {0xa6, 0xa7}, {0xa8, 0xa9}};
// The first register carries quarter degrees in its top two bits, the second whole degrees raised
// by 64.
constexpr uint8_t kTempRegs[3][2] = {{0x88, 0x89}, {0x8c, 0x8d}, {0x8e, 0x8f}};

// The limits the initialisation writes, in order; they also fill the
// set-up block.
constexpr uint8_t kLimits[][2] = {
    {0x10, 0x3e}, {0x11, 0x4c}, {0x12, 0x82}, {0x13, 0x5c}, {0x7c, 0x58}, {0x6d, 0x4b}, {0x7d, 0xcf},
    {0x6e, 0xb0}, {0x49, 0xca}, {0x45, 0xac}, {0x69, 0xcf}, {0x72, 0xb0}, {0x6a, 0xce}, {0x73, 0xb0},
    {0x6b, 0xcf}, {0x74, 0xb0}, {0x50, 0xcf}, {0x77, 0xb0}, {0x4c, 0xe1}, {0x76, 0xae}, {0x48, 0xa4},
    {0x44, 0x36}, {0x4a, 0x98}, {0x46, 0x36}, {0x4b, 0x92}, {0x47, 0x36}, {0x78, 0xf0}, {0x7a, 0xf0},
    {0x7b, 0xf0}, {0x7e, 0xf0}, {0x7f, 0xf0}};
// Written after the limits. The values for 0x30, 0x32, 0x33 and 0x34 open the masks of the alert
// bits in kAlertBits except 0x0100, whose bit 1 stays set in 0xe7. Register 0x01 comes last
// because InitAdt7462 then polls it for completion.
constexpr uint8_t kSetupTail[][2] = {{0x21, 0xe0}, {0x22, 0xe0}, {0x24, 0xe0}, {0x28, 0x00}, {0x29, 0x00},
                                     {0x2b, 0x00}, {0x2c, 0xff}, {0xaa, 0x00}, {0xab, 0x00}, {0xad, 0x00},
                                     {0x08, 0x0f}, {0x07, 0xcf}, {0x02, 0x58}, {0x30, 0xe7}, {0x32, 0x6c},
                                     {0x33, 0x23}, {0x34, 0x32}, {0x01, 0x29}};

float Temperature(uint8_t first, uint8_t second) {
  // The integer division keeps only the top two bits: 0x80 gives 2 quarters, so 0x80 with 108 is
  // 108 + 0.5 - 64 = 44.5.
  return static_cast<float>(second + (first / 64) * 0.25 - 64);
}

// The index picks the row in m_regs and m_present; callers must check for -1 before using it.
int SlaveIndex(uint8_t slave) {
  switch (slave) {
    case SMBUS_MONITOR_CHIP: return 0;
    case SMBUS_MODULE_SENSOR_A: return 1;
    case SMBUS_MODULE_SENSOR_B: return 2;
    default: return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------- host adapter

HI2cDevBus::~HI2cDevBus() {
  if (m_fd >= 0) close(m_fd);
}

bool HI2cDevBus::Open() {
  if (m_fd >= 0) return true;
  m_fd = open(m_device.c_str(), O_RDWR | O_CLOEXEC);
  // Only an adapter that does byte reads and writes is the board's bus: any
  // other file (a wrong setting) would fail every request.
  unsigned long functions = 0;
  if (m_fd >= 0 && (ioctl(m_fd, I2C_FUNCS, &functions) < 0 || !(functions & I2C_FUNC_SMBUS_BYTE_DATA))) {
    close(m_fd);
    m_fd = -1;
  }
  return m_fd >= 0;
}

bool HI2cDevBus::Select(uint8_t slave) {
  if (m_fd < 0) return false;
  // The kernel keeps the slave address with the open descriptor, so it is set again only when it
  // changes. The starting value -1 matches no slave.
  if (m_selected == slave) return true;
  // On failure m_selected keeps the former slave, which is still the one the descriptor addresses.
  if (ioctl(m_fd, I2C_SLAVE, static_cast<unsigned long>(slave)) < 0) return false;
  m_selected = slave;
  return true;
}

namespace {
bool Transfer(int fd, uint8_t readWrite, uint8_t command, uint32_t size, i2c_smbus_data* data) {
  i2c_smbus_ioctl_data request{};
  request.read_write = readWrite;
  request.command = command;
  request.size = size;
  request.data = data;
  return ioctl(fd, I2C_SMBUS, &request) >= 0;
}
}  // namespace

bool HI2cDevBus::ReadByte(uint8_t slave, uint8_t reg, uint8_t& value) {
  i2c_smbus_data data{};
  if (!Select(slave) || !Transfer(m_fd, I2C_SMBUS_READ, reg, I2C_SMBUS_BYTE_DATA, &data)) return false;
  value = data.byte;
  return true;
}

bool HI2cDevBus::WriteByte(uint8_t slave, uint8_t reg, uint8_t value) {
  i2c_smbus_data data{};
  data.byte = value;
  return Select(slave) && Transfer(m_fd, I2C_SMBUS_WRITE, reg, I2C_SMBUS_BYTE_DATA, &data);
}

bool HI2cDevBus::QueryPresence(uint8_t slave, uint8_t& answer) {
  if (m_fd < 0) return false;
  // A slave that acknowledges a one-byte read is there.
  i2c_smbus_data data{};
  // A missing slave is an answer of 0, not a failed request; false is returned only when no
  // adapter is open.
  answer = Select(slave) && Transfer(m_fd, I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data) ? 1 : 0;
  return true;
}

// Checks the range without any bus traffic, since ReadEepromByte sends the position with each
// byte.
bool HI2cDevBus::SetEepromAddress(uint32_t offset) { return m_fd >= 0 && offset < HSimSmbusBus::kEepromSize; }

bool HI2cDevBus::ReadEepromByte(uint32_t offset, uint8_t& value) {
  if (offset >= HSimSmbusBus::kEepromSize) return false;
  // The upper offset bits choose the slave and the low eight the cell: 0x2A5 is cell 0xA5 of slave
  // 0x52.
  return ReadByte(static_cast<uint8_t>(0x50 | (offset >> 8)), static_cast<uint8_t>(offset & 0xff), value);
}

// ---------------------------------------------------------------- simulated chips

HSimSmbusBus::HSimSmbusBus() { Reset(); }

void HSimSmbusBus::Reset() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::memset(m_regs, 0, sizeof m_regs);
  uint8_t* chip = m_regs[0];
  // Supplies near their nominal values: 5.125, 12, 2.94, 1.2, 1.805, 3.302,
  // 1.498 and -12.01 V.
  const uint8_t volts[8] = {82, 192, 187, 192, 192, 192, 192, 196};
  for (int i = 0; i < 8; ++i) chip[kVoltRegs[i]] = volts[i];
  // The limits are there from the start, so GetVoltLimitFloat has sensible values before any
  // InitAdt7462.
  for (const auto& limit : kLimits) chip[limit[0]] = limit[1];
  // Fans turning, counts 0x0400..0x0404.
  for (int i = 0; i < 5; ++i) {
    chip[kTachRegs[i][0]] = static_cast<uint8_t>(i);
    chip[kTachRegs[i][1]] = 0x04;
  }
  // Power board 41, main board 44.5, third 38 degrees.
  const uint8_t temps[3][2] = {{0x00, 105}, {0x80, 108}, {0x00, 102}};
  for (int i = 0; i < 3; ++i) {
    chip[kTempRegs[i][0]] = temps[i][0];
    chip[kTempRegs[i][1]] = temps[i][1];
  }
  for (uint8_t mask : kMaskRegs) chip[mask] = 0xff;
  // The module's sensor at 0x4c: board 40, CPU core 39.375 + 16 degrees.
  m_regs[2][0x00] = 40;
  m_regs[2][0x01] = 39;
  m_regs[2][0x10] = 0x60;
  m_present[0] = true;
  m_present[1] = false;
  m_present[2] = true;
  // An LCD firmware image: its name, a length and a byte pattern.
  for (uint32_t i = 0; i < kEepromSize; ++i) m_eeprom[i] = static_cast<uint8_t>((i * 37 + 11) ^ (i >> 8));
  // The name goes in before the sum is taken, because it lies within the summed bytes.
  std::memcpy(m_eeprom.data(), "LCDFW", 5);
  // The LCD parameter block's check word: the sum of its first 1628 bytes.
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 1628; ++i) sum += m_eeprom[i];
  // Stored low byte first at 2044 to 2047, outside the summed range, so writing it does not change
  // the sum.
  for (uint32_t i = 0; i < 4; ++i) m_eeprom[2044 + i] = static_cast<uint8_t>(sum >> (8 * i));
  m_writes.clear();
  m_neverReady = false;
  m_inSetup = false;
  m_setupsEnded = 0;
  m_requests = 0;
  m_failFrom = 0;
  m_eepromAddress = -1;
}

// The caller must hold m_lock. A request that is made to fail is counted too.
bool HSimSmbusBus::Count() {
  ++m_requests;
  return m_failFrom == 0 || m_requests < m_failFrom;
}

bool HSimSmbusBus::ReadByte(uint8_t slave, uint8_t reg, uint8_t& value) {
  std::lock_guard<std::mutex> hold(m_lock);
  const int s = SlaveIndex(slave);
  // Count stands first so that requests to an absent or unknown slave still move the failure point
  // on.
  if (!Count() || s < 0 || !m_present[s]) return false;
  // The value is taken before the side effects below. An alarm is therefore seen by one read, and
  // in a set-up the first read of 0x01 still shows bit 7 clear while the second shows it set.
  value = m_regs[s][reg];
  // The chip's alarm registers clear when read.
  if (s == 0 && (reg == 0xb8 || (reg >= 0xbb && reg <= 0xbd))) m_regs[s][reg] = 0;
  // The set-up completes as the configuration register is read back.
  if (s == 0 && reg == 0x01 && m_inSetup && !m_neverReady) m_regs[s][0x01] |= 0x80;
  return true;
}

bool HSimSmbusBus::WriteByte(uint8_t slave, uint8_t reg, uint8_t value) {
  std::lock_guard<std::mutex> hold(m_lock);
  const int s = SlaveIndex(slave);
  if (!Count() || s < 0 || !m_present[s]) return false;
  m_regs[s][reg] = value;
  // Only accepted writes are recorded; SetRegister and RaiseAlarm leave no entry.
  m_writes.push_back({slave, reg, value});
  return true;
}

bool HSimSmbusBus::QueryPresence(uint8_t slave, uint8_t& answer) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!Count()) return false;
  const int s = SlaveIndex(slave);
  answer = s >= 0 && m_present[s] ? 1 : 0;
  return true;
}

bool HSimSmbusBus::BeginSetup() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!Count()) return false;
  m_inSetup = true;
  return true;
}

bool HSimSmbusBus::EndSetup() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!Count()) return false;
  m_inSetup = false;
  ++m_setupsEnded;
  return true;
}

bool HSimSmbusBus::SetEepromAddress(uint32_t offset) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!Count() || offset > kEepromSize) return false;
  m_eepromAddress = offset;
  return true;
}

bool HSimSmbusBus::ReadEepromByte(uint32_t offset, uint8_t& value) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!Count() || offset >= kEepromSize) return false;
  // The offset passed in decides; the one given to SetEepromAddress is only recorded.
  value = m_eeprom[offset];
  return true;
}

bool HSimSmbusBus::AlertAsserted() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Looks without clearing, counts no request and takes no notice of the mask registers.
  for (uint8_t reg : kAlarmRegs)
    if (m_regs[0][reg]) return true;
  return false;
}

void HSimSmbusBus::SetRegister(uint8_t slave, uint8_t reg, uint8_t value) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (const int s = SlaveIndex(slave); s >= 0) m_regs[s][reg] = value;
}

uint8_t HSimSmbusBus::Register(uint8_t slave, uint8_t reg) {
  std::lock_guard<std::mutex> hold(m_lock);
  const int s = SlaveIndex(slave);
  // Unlike ReadByte this does not clear alarms, and it answers for a slave that is marked absent.
  return s >= 0 ? m_regs[s][reg] : 0;
}

void HSimSmbusBus::RaiseAlarm(uint8_t reg, uint8_t bits) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_regs[0][reg] |= bits;
}

void HSimSmbusBus::SetPresent(uint8_t slave, bool present) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (const int s = SlaveIndex(slave); s >= 0) m_present[s] = present;
}

void HSimSmbusBus::FailFromRequest(int32_t n) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Counts from the requests already made: after 10 requests, n = 3 gives 13, so 11 and 12 succeed
  // and 13 onwards fail.
  m_failFrom = n > 0 ? m_requests + n : 0;
}

int32_t HSimSmbusBus::Requests() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

std::vector<HSimSmbusBus::Write> HSimSmbusBus::TakeWrites() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<Write> writes;
  // The swap empties the record, so the next call returns only later writes.
  writes.swap(m_writes);
  return writes;
}

int32_t HSimSmbusBus::SetupsEnded() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_setupsEnded;
}

int64_t HSimSmbusBus::EepromAddress() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_eepromAddress;
}

// ---------------------------------------------------------------- device

HSmbusDev& HSmbusDev::Instance() {
  static HSmbusDev device;
  return device;
}

bool HSmbusDev::Open() {
  if (m_bus) return true;
  const char* device = HEnvironmentConfig::Instance().GetValue("SMBUS_DEVICE");
  // An unset, empty or nonexistent device falls through to the simulated bus, as does an adapter
  // that Open rejects. The result is true in each case, so it does not tell which bus is in use.
  if (device && *device && access(device, F_OK) == 0) {
    auto* host = new HI2cDevBus(device);
    if (host->Open()) {
      m_host = host;
      m_bus = host;
      return true;
    }
    delete host;
  }
  m_bus = &m_simulated;
  return true;
}

void HSmbusDev::Close() {
  // Cleared before the adapter is deleted, so m_bus never points at a freed object. Only m_host is
  // owned; a bus given to SetBus and the simulated member are not deleted.
  m_bus = nullptr;
  delete m_host;
  m_host = nullptr;
}

// Always returns false, so that a caller can record its error line and leave in one statement.
bool HSmbusDev::Fail(const char* line) {
  std::lock_guard<std::mutex> hold(m_errorLock);
  m_lastError = line;
  return false;
}

std::string HSmbusDev::LastError() {
  std::lock_guard<std::mutex> hold(m_errorLock);
  return m_lastError;
}

bool HSmbusDev::ReadByte(uint8_t slave, uint8_t reg, uint8_t* value) {
  // A null pointer or a closed device gives false without an error line.
  return value && m_bus && m_bus->ReadByte(slave, reg, *value);
}

bool HSmbusDev::WriteByte(uint8_t slave, uint8_t reg, const uint8_t* value) {
  return value && m_bus && m_bus->WriteByte(slave, reg, *value);
}

bool HSmbusDev::AlertAsserted() { return m_bus && m_bus->AlertAsserted(); }

bool HSmbusDev::InitAdt7462() {
  // Filled before the bus is touched, so the block is complete even if the set-up fails. The 31
  // limits take the first bytes and the other 11 stay 0.
  m_setup.fill(0);
  size_t at = 0;
  for (const auto& limit : kLimits)
    if (at < m_setup.size()) m_setup[at++] = limit[1];
  if (!m_bus || !m_bus->BeginSetup()) return false;
  bool ok = true;
  // Sets the mask registers, among others, to 0xff; they are opened again only by kSetupTail, once
  // the limits are in. From here a failed write makes ok false and the remaining steps are
  // skipped.
  for (uint8_t reg = 0x30; reg <= 0x38 && ok; ++reg) ok = Write(reg, 0xff);
  ok = ok && Write(0x14, 0x04);
  for (const auto& limit : kLimits)
    if (ok) ok = Write(limit[0], limit[1]);
  for (const auto& step : kSetupTail)
    if (ok) ok = Write(step[0], step[1]);
  // The chip sets bit 7 of its configuration register once the set-up has
  // taken; a chip that never does fails the set-up instead of holding the
  // caller for ever.
  bool ready = false;
  // A failed read ends the polling as well. On a freshly reset simulated bus the second poll
  // succeeds, and the whole set-up takes 63 requests.
  for (int32_t poll = 0; ok && poll < kMaxReadyPolls && !ready; ++poll) {
    uint8_t config = 0;
    ok = Read(0x01, config);
    ready = ok && (config & 0x80);
  }
  // Runs after a failed step too, so a set-up that began is always closed.
  const bool ended = m_bus->EndSetup();
  if (!ok || !ready || !ended) return Fail("HSmbusDev::SMBus InitAdt7462 error");
  return true;
}

bool HSmbusDev::GetAlertInfo(uint16_t* word) {
  if (!word) return Fail("HSmbusDev::SMBus GetAlertInfo error");
  uint8_t alarms[256] = {};
  // All four registers are read before any is decoded, so a failed read leaves the caller's word
  // alone. The array is indexed by register address.
  for (uint8_t reg : kAlarmRegs)
    if (!Read(reg, alarms[reg])) return Fail("HSmbusDev::SMBus GetAlertInfo error");
  uint16_t bits = 0;
  // With 0x11 in register 0xbb, bits 0 and 4 give 0x0001 and 0x0004, so 0x0005 is added to the
  // word.
  for (const AlertBit& a : kAlertBits)
    if (alarms[a.alarmReg] & (1u << a.position)) bits = static_cast<uint16_t>(bits | a.bit);
  *word = static_cast<uint16_t>(*word | bits);
  return true;
}

bool HSmbusDev::UnMaskInterrupt(uint16_t bits) {
  uint8_t masks[256] = {};
  for (uint8_t reg : kMaskRegs)
    if (!Read(reg, masks[reg])) return Fail("HSmbusDev::SMBus UnMaskInterrupt error");
  // Only the given bits are cleared in the values just read: 0x0010 turns 0xff in register 0x33
  // into 0xf7, and other masks keep their state.
  for (const AlertBit& a : kAlertBits)
    if (bits & a.bit) masks[a.maskReg] = static_cast<uint8_t>(masks[a.maskReg] & ~(1u << a.position));
  for (uint8_t reg : kMaskRegs)
    if (!Write(reg, masks[reg])) return Fail("HSmbusDev::SMBus UnMaskInterrupt error");
  return true;
}

bool HSmbusDev::GetVoltValue(HSmbusVoltages* voltages) {
  if (!voltages) return false;
  uint8_t raw[8] = {};
  for (int i = 0; i < 8; ++i)
    if (!Read(kVoltRegs[i], raw[i])) return Fail("HSmbusDev::SMBus GetVoltValue error");
  for (int i = 0; i < 7; ++i) voltages->rail[i] = static_cast<float>(raw[i] * kVoltFactors[i]);
  // Depends on rail 0, so it must follow the loop. Raw 196 with rail 0 at 5.125 gives 7.62 -
  // 19.63, about -12.01 V.
  voltages->rail[7] = static_cast<float>(raw[7] * 4.984 * 0.0078 - voltages->rail[0] * 3.83);
  return true;
}

bool HSmbusDev::GetVoltLimitFloat(HSmbusVoltLimits* limits) {
  if (!limits) return false;
  uint8_t raw[8][2] = {};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 2; ++j)
      if (!Read(kLimitRegs[i][j], raw[i][j])) return Fail("HSmbusDev::SMBus GetVoltLimitFloat error");
  for (int i = 0; i < 8; ++i) {
    const auto convert = [i](uint8_t r) {
      // The limits of the last rail use a fixed offset where the reading uses rail 0. Limits 0xe1
      // and 0xae become about -11.05 and -12.97 V, so the high limit is the one nearer zero.
      return static_cast<float>(i < 7 ? r * kVoltFactors[i] : r * 0.037674 - 19.53);
    };
    limits->high[i] = convert(raw[i][0]);
    limits->low[i] = convert(raw[i][1]);
  }
  return true;
}

bool HSmbusDev::GetTachValue(HSmbusTachs* tachs) {
  if (!tachs) return false;
  uint8_t raw[5][2] = {};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 2; ++j)
      if (!Read(kTachRegs[i][j], raw[i][j])) return Fail("HSmbusDev::SMBus GetTachValue error");
  // Bytes 0x03 and 0x04 give 4 * 256 + 3 = 1027.
  for (int i = 0; i < 5; ++i) tachs->count[i] = static_cast<uint16_t>(raw[i][1] * 256 + raw[i][0]);
  return true;
}

bool HSmbusDev::GetTempValue(HSmbusTemps* temps) {
  if (!temps) return false;
  uint8_t raw[3][2] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      if (!Read(kTempRegs[i][j], raw[i][j])) return Fail("HSmbusDev::SMBus GetTempValue error");
  for (int i = 0; i < 3; ++i) temps->celsius[i] = Temperature(raw[i][0], raw[i][1]);
  return true;
}

bool HSmbusDev::GetMonitorTemp(HSmbusModuleTemps* temps) {
  constexpr const char* kError = "HSmbusDev::SMBus GetMonitorTemp error";
  if (!temps || !m_bus) return Fail(kError);
  // Works on a copy that is stored only at the end, so a failure halfway leaves the caller's
  // readings unchanged.
  HSmbusModuleTemps t = *temps;
  uint8_t present = 0;
  if (!m_bus->QueryPresence(SMBUS_MODULE_SENSOR_A, present)) return Fail(kError);
  if (present == 1) {
    uint8_t extension = 0, board = 0, core = 0;
    if (!m_bus->ReadByte(SMBUS_MODULE_SENSOR_A, 0x77, extension) ||
        !m_bus->ReadByte(SMBUS_MODULE_SENSOR_A, 0x26, board))
      return Fail(kError);
    // Bits 4 and 5 of the extension register belong to the board reading, bits 6 and 7 to the core
    // reading.
    t.moduleBoard = static_cast<float>(board + ((extension / 16) % 4) * 0.5);
    if (!m_bus->ReadByte(SMBUS_MODULE_SENSOR_A, 0x27, core)) return Fail(kError);
    t.cpuCore = static_cast<float>(core + (extension / 64) * 0.5);
  }
  if (!m_bus->QueryPresence(SMBUS_MODULE_SENSOR_B, present)) return Fail(kError);
  uint8_t board = 0, fraction = 0, core = 0;
  if (!m_bus->ReadByte(SMBUS_MODULE_SENSOR_B, 0x00, board)) return Fail(kError);
  t.moduleBoard = board;
  if (!m_bus->ReadByte(SMBUS_MODULE_SENSOR_B, 0x10, fraction) || !m_bus->ReadByte(SMBUS_MODULE_SENSOR_B, 0x01, core))
    return Fail(kError);
  // The top three bits count eighths of a degree: 0x60 is 3, so a core of 39 gives 39.375, and
  // 55.375 after the 16 is added.
  t.cpuCore = static_cast<float>(core + (fraction / 32) * 0.125);
  t.cpuCore += 16;
  *temps = t;
  return true;
}

bool HSmbusDev::ReadEepromBytes(uint32_t offset, uint32_t count, uint8_t* destination) {
  // The start is checked here and each byte's offset again by ReadEepromByte, so a range running
  // past the end fails at its first byte outside. Reading all 2048 bytes makes 2049 requests on
  // the simulated bus.
  if (!destination || !m_bus || !m_bus->SetEepromAddress(offset)) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!m_bus->ReadEepromByte(offset + i, destination[i])) return Fail("HSmbusDev::SMBus ReadEepromBytes error");
  return true;
}
