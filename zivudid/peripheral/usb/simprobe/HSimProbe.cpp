#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Socket k's device is "sim:probe<k>", its handle kHandle + k while it was
// never pulled out, and kPullStride further for each time it was.
constexpr intptr_t kHandle = 1;
constexpr intptr_t kPullStride = 256;
constexpr const char* kPathStem = "sim:probe";
constexpr size_t kMaxLog = 65536;
constexpr int32_t kMLinesPerBlock = 16;
constexpr int32_t kPwSamplesPerBlock = 256;

void PutLE32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool CodeIn(uint32_t code, std::initializer_list<uint32_t> set) {
  return std::find(set.begin(), set.end(), code) != set.end();
}

// A way added up step by step ends within this of its end (lines of the
// face's full set).
constexpr double kSlideEndSlack = 1e-6;
}  // namespace

HSimProbe::HSimProbe(const HSimProbeConfig& config, HOperationSystem::HMonotonicClock& clock)
    : m_config(config),
      m_clock(clock),
      m_phantom(config.seed),
      m_counter(config.counterStart & 0x1FFFFFF),
      m_bFrame(kFrameBytes),
      m_cFrame(kFrameBytes),
      m_tlBlock(kMBlockBytes) {
  m_registers[15] = kPowerOnRunWord;
  if (config.slideLinesPerFrame > 0) {
    m_phantom.SetSlideSpan(config.slideSpan);
    m_slideEnd = m_phantom.SlideSpan();
  }
  m_phantom.SetDiastolicFloor(config.diastolicFloor);
  // The hardware version the board reports.
  m_registers[18] = 0x00010002;
  ScanAsLocked(0);
  // Until the front end sets its gate the probe listens straight down the
  // middle with a small gate in the lumen's lower part (0.6 to 0.8 of the
  // radius from the axis), where the systolic flow stays within its own
  // pulse rate's scale.
  HSimZivudidBeam beam;
  beam.gateMm = 27.42;
  beam.gateLengthMm = 1.0;
  m_phantom.SetZivudidBeam(beam);
}

bool HSimProbe::Take(std::atomic<int32_t>& counter) {
  int32_t n = counter.load();
  while (n > 0)
    if (counter.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

// ------------------------------------------------------------- transport

int32_t HSimProbe::DeviceCount() const {
  return m_config.socketProbes.empty() ? 1 : static_cast<int32_t>(m_config.socketProbes.size());
}

int32_t HSimProbe::SocketOf(intptr_t device) const {
  const intptr_t socket = device - kHandle - kPullStride * m_pulls;
  return socket >= 0 && socket < DeviceCount() ? static_cast<int32_t>(socket) : -1;
}

const HSimProbeModel* HSimProbe::ModelAt(int32_t socket) const {
  if (m_config.socketProbes.empty()) return FindSimulatedProbe(m_config.probeId);
  return FindSimulatedProbe(m_config.socketProbes[static_cast<size_t>(socket)]);
}

void HSimProbe::ScanAsLocked(int32_t socket) {
  m_activeSocket = socket;
  // A convex probe's lines start on its face; the others take a few samples
  // before it, where the line's header goes.
  const HSimProbeModel* model = ModelAt(socket);
  const bool volumeModel = model && std::string_view(model->kind) == "volume";
  if (m_volume && !volumeModel) m_volume.reset();
  m_volumeModel = volumeModel;
  m_biplaneModel = model && std::string_view(model->kind) == "biplane";
  m_phantom.SetLeadBytes(model && (std::string_view(model->kind) == "convex" || m_volumeModel)
                             ? 0
                             : HSimPhantom::kHeaderBytes);
  m_phantom.SetHead(ScanHeadOf(model));
  FollowTransmitLocked();
}

void HSimProbe::FollowHandleLocked(intptr_t device) {
  const int32_t socket = SocketOf(device);
  if (socket >= 0 && socket != m_activeSocket) ScanAsLocked(socket);
}

int32_t HSimProbe::ActiveSocket() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_activeSocket;
}

int32_t HSimProbe::Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) {
  if (!m_plugged || vendorId != kVendorId || productId != kProductId) return 0;
  for (int32_t i = 0; i < DeviceCount(); ++i) {
    CyUsbDev_t r;
    r.vendorId = vendorId;
    r.productId = productId;
    std::strncpy(r.name, "Simulated probe", sizeof r.name - 1);
    r.deviceIndex = i;
    std::snprintf(r.path, sizeof r.path, "%s%d", kPathStem, i);
    records.push_back(r);
  }
  return DeviceCount();
}

bool HSimProbe::IsPresent(const char* path) {
  if (!m_plugged || !path || std::strncmp(path, kPathStem, std::strlen(kPathStem)) != 0) return false;
  const char* digits = path + std::strlen(kPathStem);
  char* end = nullptr;
  const long socket = std::strtol(digits, &end, 10);
  return end != digits && *end == 0 && socket >= 0 && socket < DeviceCount();
}

void HSimProbe::SetPlugged(bool plugged) {
  if (!plugged) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_registers[15] = kPowerOnRunWord;
    if (m_plugged) ++m_pulls;
  }
  m_plugged = plugged;
}

intptr_t HSimProbe::Open(int32_t index) {
  if (!m_plugged || index < 0 || index >= DeviceCount()) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  m_open = true;
  return kHandle + kPullStride * m_pulls + index;
}

void HSimProbe::Close(intptr_t) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_phase = Phase::Idle;
}

bool HSimProbe::Reset(intptr_t) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_phase = Phase::Idle;
  ++m_resets;
  return true;
}

int32_t HSimProbe::ControlOut(intptr_t device, uint8_t request, uint16_t value, uint16_t index, const uint8_t*,
                              int32_t length, int32_t timeoutMs) {
  uint8_t scratch[64] = {};
  int32_t r = ControlIn(device, request, value, index, scratch, 64, timeoutMs);
  return r < 0 ? r : length;
}

int32_t HSimProbe::ControlIn(intptr_t device, uint8_t request, uint16_t value, uint16_t, uint8_t* data, int32_t length,
                             int32_t) {
  const int32_t socket = SocketOf(device);
  if (socket < 0 || !m_plugged || !data || length < 0) return USB_FAILED;
  std::lock_guard<std::mutex> guard(m_lock);
  uint8_t answer[64] = {};
  int32_t n = 0;
  const auto v0 = static_cast<uint8_t>(value & 0xFF);
  if (m_lost) {
    // A probe that has gone answers its status with "\0" '8'.
    if (request != 50) return USB_FAILED;
    answer[1] = '8';
    n = 2;
  } else {
    switch (request) {
      case 16:
        m_downloading = true;
        m_fpgaBytes = 0;
        m_configReady = false;
        break;
      case 17:
        m_downloading = false;
        break;
      case 18:
        if (v0 == 0) m_configLow = true;
        else if (m_configLow) m_configReady = true, m_configLow = false;
        break;
      case 19:
        answer[0] = m_configReady ? 1 : 0;
        n = 1;
        break;
      case 20:
        answer[0] = m_configReady && m_fpgaBytes > 0 ? 1 : 0;
        n = 1;
        break;
      case 21:
        m_switch = v0;
        break;
      case 48:
        m_phase = Phase::WantAddress;
        break;
      case 49:
        m_phase = m_phase == Phase::HaveAddress ? Phase::Data : Phase::Idle;
        break;
      case 50: {
        AdvanceLocked(m_clock.NowUs());
        uint8_t status = 0;
        if (m_bPending) status |= 1;
        if (m_cPending || m_tlPending) status |= 2;
        if (m_ecgPending) status |= 4;
        if (m_button.exchange(false)) status |= 8;
        answer[0] = status;
        n = 64;
        break;
      }
      case 64: {
        // Each socket's device names its own probe.
        const HSimProbeModel* model = m_config.socketProbes.empty() ? nullptr : ModelAt(socket);
        const uint16_t code = model ? model->code : m_config.probeCode;
        if (code) {
          answer[0] = static_cast<uint8_t>(code & 0xFF);
          answer[1] = static_cast<uint8_t>((code >> 8) & 0x7F);
          n = 2;
        } else {
          answer[0] = model ? model->id : m_config.probeId;
          n = 1;
        }
        break;
      }
      case 65:
        answer[0] = m_config.fpgaVariant;
        n = 1;
        break;
      case 80:
        // Bounded: a keep-alive comes every three seconds for as long as
        // the program runs.
        if (m_commands.size() < 4096) m_commands.emplace_back(v0, static_cast<uint8_t>(value >> 8));
        break;
      case 81:
        // Information word 1 is the buttons pressed since it was last read;
        // the temperature (2) and the battery (3) read 0.
        if (v0 == 1) {
          const uint16_t bits = m_buttonBits.exchange(0);
          answer[0] = static_cast<uint8_t>(bits);
          answer[1] = static_cast<uint8_t>(bits >> 8);
        }
        n = 2;
        break;
      default:
        break;
    }
  }
  n = std::min(n, length);
  std::memcpy(data, answer, static_cast<size_t>(n));
  return n;
}

int32_t HSimProbe::BulkWrite(intptr_t device, uint8_t endpoint, const uint8_t* data, int32_t length, int32_t) {
  if (SocketOf(device) < 0 || !m_plugged || endpoint != 0x02 || !data || length < 0) return USB_FAILED;
  std::lock_guard<std::mutex> guard(m_lock);
  FollowHandleLocked(device);
  if (m_downloading) {
    m_fpgaBytes += length;
    return length;
  }
  if (m_phase == Phase::WantAddress && length == 4) {
    m_address = GetLE32(data);
    m_phase = Phase::HaveAddress;
    return length;
  }
  if (m_phase == Phase::Data) {
    m_phase = Phase::Idle;
    WriteMemoryLocked(m_address, data, length);
    return length;
  }
  m_phase = Phase::Idle;
  return USB_FAILED;
}

int32_t HSimProbe::BulkRead(intptr_t device, uint8_t endpoint, uint8_t* data, int32_t length, int32_t) {
  if (SocketOf(device) < 0 || !m_plugged || m_lost || endpoint != 0x86 || !data || length < kPreambleBytes)
    return USB_FAILED;
  std::lock_guard<std::mutex> guard(m_lock);
  FollowHandleLocked(device);
  if (m_phase != Phase::Data) return USB_FAILED;
  m_phase = Phase::Idle;
  if (Take(m_timeouts)) return USB_TIMED_OUT;
  std::memset(data, 0, kPreambleBytes);
  int32_t payload = length - kPreambleBytes;
  return kPreambleBytes + ReadMemoryLocked(m_address, data + kPreambleBytes, payload);
}

// ----------------------------------------------------------------- memory

uint32_t HSimProbe::Register(int32_t r) {
  std::lock_guard<std::mutex> guard(m_lock);
  return r >= 0 && r < kRegisters ? m_registers[r] : 0;
}

uint32_t HSimProbe::CtrlWord(int32_t w) {
  std::lock_guard<std::mutex> guard(m_lock);
  return w >= 0 && static_cast<size_t>(w) < m_ctrl.size() ? m_ctrl[static_cast<size_t>(w)] : 0;
}

std::vector<HSimProbe::RegisterWrite> HSimProbe::TakeWriteLog() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<RegisterWrite> log;
  log.swap(m_log);
  return log;
}

std::vector<HSimProbe::RegisterWrite> HSimProbe::WriteLog() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_log;
}

bool HSimProbe::IsRunning() {
  std::lock_guard<std::mutex> guard(m_lock);
  return (m_registers[15] & 1) != 0;
}

int32_t HSimProbe::FpgaBytes() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_fpgaBytes;
}

uint32_t HSimProbe::FramesMade() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_framesMade;
}

bool HSimProbe::LastFrameCounter(uint32_t& counter) {
  std::lock_guard<std::mutex> guard(m_lock);
  counter = (m_counter - 1) & 0x1FFFFFF;
  return m_framesMade > 0;
}

uint32_t HSimProbe::FramesRead() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_framesRead;
}

uint32_t HSimProbe::ColourFramesRead() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_colourFramesRead;
}

int32_t HSimProbe::TimeLineBlocksMade() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int32_t>(m_blockIndex);
}

int32_t HSimProbe::Resets() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_resets;
}

uint32_t HSimProbe::VolumeSlicesRead() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_volumeSlicesRead;
}

bool HSimProbe::IsSweeping() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_volume && m_volume->IsRunning();
}

int32_t HSimProbe::SweepSlices() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_volume ? m_volume->SlicesPerSweep() : 0;
}

HSimProbe::VolumeSweep HSimProbe::CurrentVolumeSweep() {
  std::lock_guard<std::mutex> guard(m_lock);
  VolumeSweep sweep;
  if (!m_volume) return sweep;
  sweep.running = m_volume->IsRunning();
  sweep.fromPlan = m_volume->FollowsPlan();
  sweep.sweepDeg = m_volume->FollowsPlan() ? m_volume->Plan().sweepDeg : 0;
  sweep.slices = m_volume->SlicesPerSweep();
  sweep.slicePeriodUs = m_volume->SlicePeriodUs();
  return sweep;
}

int32_t HSimProbe::SupplyLevels(uint32_t word) {
  const double db = 20.0 * std::log10(SupplyAmplitude(word));
  return static_cast<int32_t>(std::lround(db * HSimEchoPath::kLevelsPerDb));
}

double HSimProbe::SupplyAmplitude(uint32_t word) {
  const uint32_t code = (word >> 8) & 0xFF;
  return code == 0 ? 1.0 : static_cast<double>(code) / kDefaultSupplyCode;
}

std::vector<uint32_t> HSimProbe::ColourPrioritySection() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_colourPriority;
}

uint32_t HSimProbe::FrontEndWordLocked(uint32_t a) const {
  const auto in = [a](uint32_t base, const std::vector<uint32_t>& words) {
    return a >= base && a < base + 4 * words.size();
  };
  if (in(0, m_scanRam)) return m_scanRam[a / 4];
  if (in(kCtrlBase, m_ctrl)) return m_ctrl[(a - kCtrlBase) / 4];
  if (in(kTxCodeBase, m_txCodes)) return m_txCodes[(a - kTxCodeBase) / 4];
  if (in(kColourPriorityAddress, m_colourPriority)) return m_colourPriority[(a - kColourPriorityAddress) / 4];
  return 0;
}

void HSimProbe::WriteMemoryLocked(uint32_t address, const uint8_t* data, int32_t length) {
  bool timing = false;
  for (int32_t w = 0; w + 4 <= length; w += 4) {
    uint32_t a = address + static_cast<uint32_t>(w), v = GetLE32(data + w);
    if (m_log.size() < kMaxLog) m_log.push_back({a, v});
    // A new gain or curve changes every frame from now on, repeated or not.
    if (m_echo.Write(a, v)) m_framesMadeOnce = false;
    if (a >= kRegisterBase && a < kRegisterBase + 4 * kRegisters) m_registers[(a - kRegisterBase) / 4] = v;
    if (a >= kMotorPlanAddress && a < kMotorStateAddress) m_motorPlan[(a - kMotorPlanAddress) / 4] = v;
    if (a == kRegisterBase + 4 * kSupplyRegister) {
      // The pulser's supply: the echoes follow the voltage it fires with.
      m_echo.SetTransmitLevels(SupplyLevels(v));
      m_phantom.SetTransmitAmplitude(SupplyAmplitude(v));
      m_framesMadeOnce = false;
    }
    if (a >= kColourPriorityAddress && a < kColourPriorityAddress + 4 * m_colourPriority.size())
      m_colourPriority[(a - kColourPriorityAddress) / 4] = v;
    if (a >= kTxCodeBase && a < kTxCodeBase + 4 * m_txCodes.size()) {
      m_txCodes[(a - kTxCodeBase) / 4] = v;
      timing = true;
    }
    if (a < 4 * m_scanRam.size()) {
      m_scanRam[a / 4] = v;
      timing = true;
    } else if (a >= kCtrlBase && a < kCtrlBase + 4 * m_ctrl.size()) {
      m_ctrl[(a - kCtrlBase) / 4] = v;
      timing = true;
    }
  }
  if (timing) {
    RetimeLocked();
    ResampleLocked();
    AimLocked();
    FollowTransmitLocked();
  }
  // Scanning starts (or stops) with the write, not at the next poll.
  AdvanceLocked(m_clock.NowUs());
}

int32_t HSimProbe::ReadMemoryLocked(uint32_t address, uint8_t* out, int32_t length) {
  std::memset(out, 0, static_cast<size_t>(length));
  if (address >= kRegisterBase && address < kRegisterBase + 4 * kRegisters) {
    for (int32_t w = 0; w + 4 <= length; w += 4) {
      uint32_t r = (address - kRegisterBase) / 4 + static_cast<uint32_t>(w / 4);
      uint32_t v = r == 0 ? 0x5A5A0000u | (m_framesMade & 0xFFFF) : (r < kRegisters ? m_registers[r] : 0);
      PutLE32(out + w, v);
    }
    return length;
  }
  if (address >= kMotorPlanAddress && address <= kMotorStateAddress && length >= 4) {
    // The plan reads back as loaded; the motor runs while a plan is loaded,
    // and a stepped sweep has done its way once its last frame is out.
    const auto first = static_cast<int32_t>((address - kMotorPlanAddress) / 4);
    for (int32_t w = 0; first + w < kMotorPlanWords && 4 * w + 4 <= length; ++w)
      PutLE32(out + 4 * w, m_motorPlan[first + w]);
    if (4 * (kMotorPlanWords - first) + 4 > length) return length;
    uint32_t state = 0;
    if (m_motorPlan[0] != 0) state |= 1;
    if (m_volume && m_volume->FollowsPlan() && m_volume->IsRunning()) {
      const int64_t done = (m_clock.NowUs() - m_volumeStartUs) / std::max<int64_t>(1, m_volume->SlicePeriodUs());
      if (done >= m_volume->SlicesPerSweep()) state |= 2;
    }
    PutLE32(out + 4 * (kMotorPlanWords - first), state);
    return length;
  }
  if (address == kEcgAddress) {
    if (!m_ecgPending) return length;
    m_ecgPending = false;
    std::memcpy(out, m_ecgBlock.data(), static_cast<size_t>(std::min(length, kEcgBlockBytes)));
    return length;
  }
  if (address == kTimeLineAddress) {
    if (!m_tlPending) return length;
    m_tlPending = false;
    std::memcpy(out, m_tlBlock.data(), static_cast<size_t>(std::min(length, m_tlBytes)));
    // A dropped package: the block is gone, the read comes back short.
    if (Take(m_drops)) return length / 2;
    return length;
  }
  const bool quarter = length == 0x80000 && address < 0x200000 && address % 0x80000 == 0;
  if (!quarter && address < kRegisterBase) {
    // The front end's words read back as they were written; the space
    // between its tables holds nothing.
    for (int32_t w = 0; w + 4 <= length; w += 4) PutLE32(out + w, FrontEndWordLocked(address + static_cast<uint32_t>(w)));
    return length;
  }
  if (address == kFrameAddress || quarter) {
    const bool shortRead = Take(m_shortReads);
    if (m_bPending) {
      for (int32_t off = 0; off < length; off += kFrameBytes)
        std::memcpy(out + off, m_bFrame.data(), static_cast<size_t>(std::min(kFrameBytes, length - off)));
      if (!quarter || address == 0x180000) {
        m_bPending = false;
        ++m_framesRead;
        if (m_volumePending) ++m_volumeSlicesRead;
        m_volumePending = false;
      }
    } else if (m_cPending) {
      m_cPending = false;
      ++m_colourFramesRead;
      std::memcpy(out, m_cFrame.data(), static_cast<size_t>(std::min(kFrameBytes, length)));
      if (length >= kFrameBytes) {
        KeepFiredColourLocked(out);
        KeepColourDepthLocked(out);
      }
    }
    return shortRead ? length / 2 : length;
  }
  return length;
}

// --------------------------------------------------------------- scanning

HSimProbe::SequenceTiming HSimProbe::PlaySequence(const uint32_t* ctrl, const uint32_t* scanRam) {
  // Slot kinds by bits 4-6: B and M slots take period 1, colour and
  // Zivudid slots period 2. An idle run takes the colour period after
  // colour firings and period 1 after anything else: a Zivudid burst is
  // followed by the B lines of the next burst. Idle and Zivudid words carry
  // a repetition count in bits 24-31.
  const int64_t periodA = ctrl[1] & 0x7FFFF, periodL = ctrl[2] & 0x7FFFF;
  const int32_t slots = static_cast<int32_t>(ctrl[3] & 0xFFF) + 1;
  SequenceTiming t;
  // Kind 7 is an M line, or a colour firing before the ensemble: that one
  // opens the colour frame (bit 15) or follows other colour firings.
  int64_t period = periodA;
  bool lastColour = false;
  for (int32_t i = 6144; i < 8192 && t.slots < slots; ++i) {
    const uint32_t word = scanRam[i];
    const uint32_t kind = word >> 4 & 7;
    const bool colour = kind == 2 || (kind == 7 && ((word >> 15 & 1) != 0 || lastColour));
    int32_t count = 1;
    if (kind == 4 || kind == 3) count = static_cast<int32_t>(word >> 24) + 1;
    if (kind == 0 || kind == 1 || kind == 5 || kind == 7) period = periodA;
    if (colour || kind == 3 || kind == 6) period = periodL;
    if (kind == 4) period = lastColour ? periodL : periodA;
    if (kind != 4) lastColour = colour;
    count = std::min(count, slots - t.slots);
    if (kind == 0 && (word >> 14 & 1)) ++t.bFrames;
    if (kind == 0) t.bLines = std::max(t.bLines, static_cast<int32_t>(word >> 24) + 1);
    if (kind == 3) t.zivudidPulses += count;
    t.ticks += period * count;
    t.slots += count;
  }
  return t;
}

void HSimProbe::RetimeLocked() {
  m_timing = PlaySequence(m_ctrl.data(), m_scanRam.data());
  const double frameUs = m_timing.FramePeriodUs();
  m_bPeriodUs = frameUs >= 1 ? static_cast<int32_t>(std::lround(frameUs)) : 0;
  const int64_t periodA = m_ctrl[1] & 0x7FFFF;
  m_mPeriodUs = periodA >= 40 ? static_cast<int32_t>(std::lround(periodA / 40.0)) : 0;
  // The PW samples come at the pulses the sequence fires, B lines between
  // them included: a probe sampling at a rate of its own would hand the host
  // records at a PRF other than the one it was set to.
  const double pulseUs = m_timing.PulsePeriodUs();
  m_pwBlockUs = pulseUs > 0 ? std::llround(pulseUs * kPwSamplesPerBlock) : 0;
  // The echoes shift by the flow between the pulses actually fired.
  m_pwRateHz = pulseUs > 0 ? 1e6 / pulseUs : 0;
  // CW has no pulses: the Zivudid period word holds its sample period.
  const int64_t cwTicks = m_ctrl[2] & 0x7FFFF;
  m_cwRateHz = cwTicks > 0 ? 4e7 / static_cast<double>(cwTicks) : 0;
}

HSimProbe::SequenceTiming HSimProbe::Timing() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_timing;
}

int32_t HSimProbe::SamplesPerLineLocked() const {
  const int32_t n = static_cast<int32_t>(m_ctrl[kReceiveStartWord] >> 16) * 2;
  const int32_t whole = HSimPhantom::kLineBytes - m_phantom.LeadBytes();
  return n > 0 ? std::min(n, whole) : whole;
}

int32_t HSimProbe::SamplesPerLine() {
  std::lock_guard<std::mutex> guard(m_lock);
  return SamplesPerLineLocked();
}

void HSimProbe::TrimToReceiveWindowLocked() {
  // The receive window ends at the displayed depth: what lies beyond it is
  // never sampled. Without a window set the whole line comes back.
  const int32_t n = SamplesPerLineLocked();
  m_trimmedSamples = n;
  // The window's samples start on the face; the header is never cut.
  const int32_t end = std::max(m_phantom.LeadBytes() + n, HSimPhantom::kHeaderBytes);
  if (end >= HSimPhantom::kLineBytes) return;
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* line = m_bFrame.data() + static_cast<size_t>(i) * HSimPhantom::kLineBytes;
    std::memset(line + end, 0, static_cast<size_t>(HSimPhantom::kLineBytes - end));
  }
}

void HSimProbe::ResampleLocked() {
  // Echo time to depth: half the round trip at the phantom's sound speed.
  auto spacing = [](uint32_t word, int32_t decimation, double unset) {
    const uint32_t divisor = word & 0x3F;
    return divisor ? HSimPhantom::kSoundMmPerUs * 0.5 * divisor * decimation / 40.0 : unset;
  };
  const double b = spacing(m_ctrl[kBSampleDivisorWord], kBDecimation, HSimPhantom::kDefaultSampleMm);
  const double c = spacing(m_ctrl[kColourSampleDivisorWord], kColourDecimation, HSimPhantom::kDefaultColourSampleMm);
  if (b == m_phantom.SampleMm() && c == m_phantom.ColourSampleMm()) return;
  m_phantom.SetSampling(b, c);
  // Repeated frames show the tissue at its new depths from the next one on.
  m_framesMadeOnce = false;
}

double HSimProbe::SampleMm() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.SampleMm();
}

double HSimProbe::ColourSampleMm() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.ColourSampleMm();
}

int32_t HSimProbe::BFramePeriodUs() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bPeriodUs > 0 ? m_bPeriodUs : m_config.bFramePeriodUs;
}

int32_t HSimProbe::BFrameLinesLocked() const {
  // A single line has no place across the face to spread from.
  const int32_t fired = m_timing.bLines;
  if (fired < 2) return HSimPhantom::kLines;
  // The front end's line counts are even, and with one beam a transmit its
  // sequence leaves the line at one edge unfired: the picture's lines are
  // the fired ones made even.
  return std::min(fired + (fired & 1), HSimPhantom::kLines);
}

int32_t HSimProbe::BFrameLines() {
  std::lock_guard<std::mutex> guard(m_lock);
  return BFrameLinesLocked();
}

double HSimProbe::FullLinesPerFrameLineLocked() const {
  return static_cast<double>(HSimPhantom::kLines - 1) / (std::max(BFrameLinesLocked(), 2) - 1);
}

void HSimProbe::SetSliding(int32_t linesPerFrame, int32_t span) {
  std::lock_guard<std::mutex> guard(m_lock);
  SetSlidePaceLocked(linesPerFrame, span);
  m_slideAt = 0;
  if (linesPerFrame > 0) {
    m_slideFirstCounter = m_counter;
    m_slideStep = linesPerFrame * FullLinesPerFrameLineLocked();
  }
  m_phantom.SetSlide(0);
}

void HSimProbe::ChangeSlidePace(int32_t linesPerFrame, int32_t span) {
  std::lock_guard<std::mutex> guard(m_lock);
  SetSlidePaceLocked(linesPerFrame, span);
}

bool HSimProbe::SlideEnded() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_slideAt >= m_slideEnd - kSlideEndSlack;
}

int32_t HSimProbe::SlideStepsAt(uint32_t counter) {
  std::lock_guard<std::mutex> guard(m_lock);
  constexpr uint32_t kCounterMask = 0x1FFFFFF;
  const uint32_t since = (counter - m_slideFirstCounter) & kCounterMask;
  // Half the counter's range back is a frame from before the start.
  if (since > kCounterMask / 2 || m_slideStep <= 0) return 0;
  const auto way = static_cast<int64_t>(std::ceil(m_slideEnd / m_slideStep - kSlideEndSlack));
  return static_cast<int32_t>(std::min<int64_t>(since + 1, way));
}

uint32_t HSimProbe::LineCounter(const uint8_t* line) {
  // Its halves exchanged, at byte 2 (see StampFrameLocked).
  const uint32_t raw = GetLE32(line + 2);
  return ((raw << 16) & 0x1FFFFFF) | raw >> 16;
}

void HSimProbe::SetSlidePaceLocked(int32_t linesPerFrame, int32_t span) {
  m_config.slideLinesPerFrame = linesPerFrame > 0 ? linesPerFrame : 0;
  if (linesPerFrame > 0) {
    // The tissue is whole lines wider; the hand stands where its way ends,
    // its last move a step like every other.
    const double way = std::max(span, 0) * FullLinesPerFrameLineLocked();
    m_phantom.SetSlideSpan(static_cast<int32_t>(std::min(std::ceil(way), 4096.0)));
    m_slideEnd = std::min(way, static_cast<double>(m_phantom.SlideSpan()));
  }
}

HSimProbe::FiredLines HSimProbe::LastFiredLines() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastFired;
}

auto HSimProbe::FiredSpanLocked() const -> FiredSpan {
  const FiredSpan face{0, HSimPhantom::kLines - 1};
  const uint32_t lines = m_ctrl[kZoomLinesWord];
  const auto count = static_cast<int32_t>(m_ctrl[kZoomLineCountWord] & 0xFFFF);
  // A window is set in all three words, as the depths are cut.
  if (lines == 0 || m_ctrl[kZoomDepthWord] == 0 || count < 2) return face;
  const double first = (lines & 0xFFFF) / 16.0, last = (lines >> 16) / 16.0;
  if (!(last > first)) return face;
  // The box's lines count the picture's lines across the face.
  const double scale = static_cast<double>(HSimPhantom::kLines - 1) / (count - 1);
  return {std::clamp(first * scale, face.first, face.last), std::clamp(last * scale, face.first, face.last)};
}

void HSimProbe::SpreadLinesLocked(uint8_t* frame, int32_t lines, FiredSpan span) const {
  const bool face = span.first == 0 && span.last == HSimPhantom::kLines - 1;
  if (lines >= HSimPhantom::kLines && face) return;
  lines = std::min(lines, HSimPhantom::kLines);
  constexpr size_t kBytes = HSimPhantom::kLineBytes;
  // A line between two of the face's full set hears both, by how near it
  // lies to each: the middle of the face has no line of the full set when
  // the count is even. The lines are made into a copy: inside a box a
  // line's sources may lie before it.
  m_spread.assign(frame, frame + static_cast<size_t>(HSimPhantom::kLines) * kBytes);
  for (int32_t i = 0; i < lines; ++i) {
    const double at = span.first + static_cast<double>(i) * (span.last - span.first) / std::max(lines - 1, 1);
    const auto near = std::clamp(static_cast<int32_t>(at), 0, HSimPhantom::kLines - 2);
    // A slid frame's last line lies past the face's last line made: it
    // hears that one.
    const double share = std::min(at - near, 1.0);
    const uint8_t* a = m_spread.data() + static_cast<size_t>(near) * kBytes;
    const uint8_t* b = a + kBytes;
    uint8_t* out = frame + static_cast<size_t>(i) * kBytes;
    for (size_t k = 0; k < kBytes; ++k)
      out[k] = static_cast<uint8_t>(std::lround(a[k] + share * (static_cast<int32_t>(b[k]) - a[k])));
  }
  std::memset(frame + static_cast<size_t>(lines) * kBytes, 0, static_cast<size_t>(HSimPhantom::kLines - lines) * kBytes);
}

int32_t HSimProbe::MLinePeriodUs() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_mPeriodUs > 0 ? m_mPeriodUs : m_config.mLinePeriodUs;
}

double HSimProbe::CwSampleRateLocked() const {
  if (m_cwRateHz > 0) return m_cwRateHz;
  return m_config.cwPrfHz > 0 ? m_config.cwPrfHz : HSimPhantom::kCwPrfHz;
}

double HSimProbe::CwSampleRateHz() {
  std::lock_guard<std::mutex> guard(m_lock);
  return CwSampleRateLocked();
}

bool HSimProbe::TimeLineModeLocked() const { return CodeIn(m_registers[1], {1, 4, 5, 7, 9, 10, 19, 20}); }

void HSimProbe::HalveEcho(uint8_t* frame) {
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* echo = frame + i * HSimPhantom::kLineBytes + HSimPhantom::kHeaderBytes;
    for (int32_t j = 0; j < HSimPhantom::kSamples; ++j) echo[j] = static_cast<uint8_t>(echo[j] >> 1);
  }
}

void HSimProbe::ApplyEchoPathLocked(uint8_t* frame) const {
  const int32_t lead = m_phantom.LeadBytes();
  const int32_t span = SamplesPerLineLocked();
  // Only what the receive window keeps: the rest of the line is cut away
  // before the frame goes out.
  const int32_t count = std::min(HSimPhantom::kLineBytes - lead, std::max(span, HSimPhantom::kHeaderBytes - lead));
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* line = frame + static_cast<size_t>(i) * HSimPhantom::kLineBytes;
    m_echo.Apply(HSimEchoPath::Kind::B, line + lead, count, span);
  }
}

bool HSimProbe::ZoomWindowChangedLocked() const {
  return m_zoomWindow[0] != m_ctrl[kZoomLinesWord] || m_zoomWindow[1] != m_ctrl[kZoomLineCountWord] ||
         m_zoomWindow[2] != m_ctrl[kZoomDepthWord];
}

void HSimProbe::KeepZoomWindowLocked(uint8_t* frame) const {
  const uint32_t lines = m_ctrl[kZoomLinesWord], depths = m_ctrl[kZoomDepthWord];
  const auto count = static_cast<int32_t>(m_ctrl[kZoomLineCountWord] & 0xFFFF);
  if (lines == 0 || depths == 0 || count < 2) return;
  // Every line lies inside the box: only the depths outside it are cut.
  const double nearMm = (depths & 0xFFFF) / 10.0, farMm = (depths >> 16) / 10.0;
  const double sampleMm = m_phantom.SampleMm();
  const int32_t lead = m_phantom.LeadBytes();
  const int32_t made = std::max(m_frameLines, 2);
  for (int32_t i = 0; i < made; ++i) {
    uint8_t* line = frame + static_cast<size_t>(i) * HSimPhantom::kLineBytes;
    for (int32_t b = HSimPhantom::kHeaderBytes; b < HSimPhantom::kLineBytes; ++b) {
      const double depth = (b - lead) * sampleMm;
      if (depth < nearMm - sampleMm || depth > farMm + sampleMm) line[b] = 0;
    }
  }
}

bool HSimProbe::ColourModeLocked() const { return CodeIn(m_registers[1], {2, 8, 10, 18}); }

void HSimProbe::StampFrameLocked(uint8_t* frame, uint32_t counter) {
  const uint32_t swapped = counter << 16 | counter >> 16;
  const auto stamp = static_cast<uint16_t>(m_clock.NowMs());
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* line = frame + i * HSimPhantom::kLineBytes;
    line[0] = static_cast<uint8_t>(i);
    line[1] = static_cast<uint8_t>(i >> 8);
    PutLE32(line + 2, swapped);
    line[6] = static_cast<uint8_t>(stamp);
    line[7] = static_cast<uint8_t>(stamp >> 8);
  }
  // Byte 0 carries the frame type and keeps bit 7 clear (a set bit 7 would
  // mark the frame as inverted). Compounding (bit 5 of the mode word) fires
  // the frames at three steering angles in turn: the type is the angle's
  // index.
  if (m_ctrl[kModeWord] >> 5 & 1)
    frame[0] = static_cast<uint8_t>(counter % 3);
  else
    frame[0] = (counter & 1) ? 0x60 : 0x10;
}

void HSimProbe::AdvanceLocked(int64_t nowUs) {
  const bool running = (m_registers[15] & 1) != 0;
  if (!running || m_hung) {
    m_wasRunning = false;
    m_mBlockDue = false;
    if (m_volume) m_volume->Stop();
    return;
  }
  AdvanceEcgLocked(nowUs);
  FollowTriggersLocked(nowUs);
  const uint32_t code = m_registers[1];
  if (m_volumeModel && (code == 14 || code == 15)) {
    AdvanceVolumeLocked(code == 15);
    return;
  }
  m_volume.reset();
  const bool pw = CodeIn(code, {5, 7, 10});
  // CW sends a continuous stream, blocks of the same size at its own rate.
  const bool cw = code == 4;
  // The periods the probe's own sequence gives, else the configured ones.
  const int32_t framePeriodUs = m_bPeriodUs > 0 ? m_bPeriodUs : m_config.bFramePeriodUs;
  const int32_t linePeriodUs = m_mPeriodUs > 0 ? m_mPeriodUs : m_config.mLinePeriodUs;
  const int64_t pwBlockUs =
      m_pwBlockUs > 0 ? m_pwBlockUs : static_cast<int64_t>(kPwSamplesPerBlock * 1e6 / HSimPhantom::kPrfHz);
  const double cwPrf = CwSampleRateLocked();
  const int64_t cwBlockUs = std::llround(kPwSamplesPerBlock * 1e6 / cwPrf);
  const int64_t blockUs = cw   ? cwBlockUs
                          : pw ? pwBlockUs
                               : static_cast<int64_t>(kMLinesPerBlock) * linePeriodUs;
  if (!m_wasRunning) {
    m_wasRunning = true;
    m_nextFrameUs = nowUs + framePeriodUs;
    m_nextBlockUs = nowUs + blockUs;
  }
  const bool bMode = !CodeIn(code, {1, 4, 5, 14, 15, 19});
  const bool triggerWait = TriggeredLocked() && m_triggerDue == 0;
  if (bMode && !m_bPending && nowUs >= m_nextFrameUs && triggerWait) {
    // The frame slot passes unused until a trigger comes.
    m_nextFrameUs += framePeriodUs;
    if (m_nextFrameUs <= nowUs) m_nextFrameUs = nowUs + framePeriodUs;
  } else if (bMode && !m_bPending && nowUs >= m_nextFrameUs) {
    const bool colour = ColourModeLocked();
    const double nyquistMs = colour ? ColourNyquistMsLocked() : m_framesNyquistMs;
    // A repeated frame that was cut to a shorter receive window than the
    // one now set has lost the echoes it must show.
    const bool fresh = !m_config.repeatFrames || !m_framesMadeOnce || colour != m_framesInColour ||
                       nyquistMs != m_framesNyquistMs || SamplesPerLineLocked() > m_trimmedSamples ||
                       ZoomWindowChangedLocked() || m_biplaneModel || m_frameLines != BFrameLinesLocked();
    const int32_t plane = m_biplaneModel ? static_cast<int32_t>(m_framesMade & 1) : 0;
    // Repeated frames are the same whenever they are made (again after a
    // mode change): the first frame's noise, the heart in its run-off, where
    // the flow is steady and within the velocity scale.
    const uint64_t seed = m_config.repeatFrames ? (m_config.counterStart & 0x1FFFFFF) : m_counter;
    const double heartMs =
        m_config.repeatFrames ? 0.3 * m_phantom.Heart().periodMs : static_cast<double>(nowUs) / 1000.0;
    if (fresh) {
      m_frameLines = BFrameLinesLocked();
      // The hand slides by the frame's lines: a linear head whole lines of
      // the face's full set in the phantom, the rest in where the frame's
      // lines lie between them; any other is scanned where it stands. Its first frame is a step along already: a frame
      // made before it started, taken with its first, shows the move.
      // Standing still it stands where it is, between lines as well.
      if (m_config.slideLinesPerFrame > 0) {
        m_slideAt += m_config.slideLinesPerFrame * FullLinesPerFrameLineLocked();
        if (m_slideAt >= m_slideEnd - kSlideEndSlack) m_slideAt = m_slideEnd;
      }
      // At the tissue's end the hand stands.
      m_phantom.SetSlide(m_slideAt);
      const double slidePart = m_phantom.SlidePart();
      // The beam is as wide as the way between two fired lines, as many
      // of them as would lie across the whole face at that pitch.
      FiredSpan span = FiredSpanLocked();
      constexpr double kFaceLast = HSimPhantom::kLines - 1;
      m_lastFired = {span.first / kFaceLast, span.last / kFaceLast, m_frameLines};
      const double pitch = (span.last - span.first) / std::max(m_frameLines - 1, 1);
      m_phantom.SetBeamLines(static_cast<int32_t>(std::clamp<long>(
          pitch > 0 ? std::lround((HSimPhantom::kLines - 1) / pitch) + 1 : m_frameLines, 2, HSimPhantom::kLines)));
      m_phantom.MakeBFrame(m_bFrame.data(), seed, plane);
      span.first += slidePart;
      span.last += slidePart;
      SpreadLinesLocked(m_bFrame.data(), m_frameLines, span);
      ApplyEchoPathLocked(m_bFrame.data());
      KeepZoomWindowLocked(m_bFrame.data());
      std::copy(m_ctrl.begin() + kZoomLinesWord, m_ctrl.begin() + kZoomDepthWord + 1, m_zoomWindow);
      // With colour on the echo comes in 7 bits: the display keeps the codes
      // from 128 up for the flow.
      if (colour) HalveEcho(m_bFrame.data());
      m_framesInColour = colour;
      m_framesNyquistMs = nyquistMs;
    }
    TrimToReceiveWindowLocked();
    StampFrameLocked(m_bFrame.data(), m_counter);
    m_bFrame[kTriggerByte] = TriggeredLocked() ? m_triggerDue : m_biplaneModel ? static_cast<uint8_t>(plane + 1) : 0;
    m_triggerDue = 0;
    if (Take(m_ffFrames)) {
      std::memset(m_bFrame.data(), 0xFF, m_bFrame.size());
      if (!m_ffWhole) m_bFrame[0] = 0x7F;
    }
    m_bPending = true;
    if (colour) {
      if (fresh) {
        m_phantom.MakeColourFrame(m_cFrame.data(), heartMs, seed, nyquistMs);
        for (int32_t i = 0; i < HSimPhantom::kLines; ++i) m_echo.ApplyFlow(m_cFrame.data() + i * HSimPhantom::kLineBytes);
      }
      m_cPending = true;
    }
    m_framesMadeOnce = true;
    m_counter = (m_counter + 1) & 0x1FFFFFF;
    ++m_framesMade;
    m_nextFrameUs += framePeriodUs;
    if (m_nextFrameUs <= nowUs - framePeriodUs) m_nextFrameUs = nowUs + framePeriodUs;
  }
  // Colour M sends each block's flow lines first, then its M lines at once.
  const bool colourM = CodeIn(code, {19, 20});
  const bool mFollows = m_mBlockDue && colourM;
  if (TimeLineModeLocked() && !m_tlPending && (nowUs >= m_nextBlockUs || mFollows)) {
    if (colourM && !mFollows) {
      MakeMBlockLocked(linePeriodUs, true);
      m_mBlockDue = true;
      m_tlPending = true;
      return;
    }
    m_mBlockDue = false;
    if (cw) {
      m_phantom.MakeCwSamples(m_tlBlock.data(), m_blockIndex * kPwSamplesPerBlock, kPwSamplesPerBlock, cwPrf);
      m_tlBytes = kPwBlockBytes;
    } else if (pw) {
      m_phantom.MakePwSamples(m_tlBlock.data(), m_blockIndex * kPwSamplesPerBlock, kPwSamplesPerBlock, m_pwRateHz);
      m_tlBytes = kPwBlockBytes;
    } else {
      MakeMBlockLocked(linePeriodUs, false);
    }
    m_tlPending = true;
    ++m_blockIndex;
    m_nextBlockUs += blockUs;
  }
}

void HSimProbe::MakeMBlockLocked(int32_t linePeriodUs, bool flow) {
  const int32_t span = SamplesPerLineLocked();
  const double nyquistMs = flow ? ColourNyquistMsLocked() : HSimPhantom::kNyquistMs;
  for (int32_t l = 0; l < kMLinesPerBlock; ++l) {
    int64_t line = m_blockIndex * kMLinesPerBlock + l;
    uint8_t* samples = m_tlBlock.data() + l * 512;
    const double ms = static_cast<double>(line) * linePeriodUs / 1000.0;
    if (flow) {
      m_phantom.MakeColourMLine(samples, ms, static_cast<uint64_t>(line), nyquistMs);
    } else {
      m_phantom.MakeMLine(samples, ms, static_cast<uint64_t>(line));
      m_echo.Apply(HSimEchoPath::Kind::M, samples, 512, span);
    }
  }
  // In colour M the first line's first two samples tell a flow block from
  // an M block.
  if (flow || CodeIn(m_registers[1], {19, 20})) {
    m_tlBlock[0] = flow ? kFlowBlockTag[0] : 0;
    m_tlBlock[1] = flow ? kFlowBlockTag[1] : 0;
  }
  m_tlBytes = kMBlockBytes;
}

void HSimProbe::AdvanceEcgLocked(int64_t nowUs) {
  if ((m_registers[kEcgChannelRegister] & 1) == 0) {
    m_nextEcgUs = 0;
    m_ecgSamples = 0;
    return;
  }
  constexpr int64_t kSampleUs = 1000000 / kEcgRateHz;
  constexpr int64_t kBlockUs = kSampleUs * kEcgSamplesPerBlock;
  if (m_nextEcgUs == 0) m_nextEcgUs = nowUs + kBlockUs;
  if (m_ecgPending || nowUs < m_nextEcgUs) return;
  // The lead follows the phantom's heart on the probe's clock, so that the
  // R waves fall where the picture's heart contracts.
  // Triggered scanning marks its triggers on the lead, and so does the
  // marker.
  double triggers[2] = {-1.0, -1.0};
  const uint32_t r = m_registers[kEcgChannelRegister];
  if (TriggeredLocked() || (r & kMarkerBit) != 0) {
    triggers[0] = TriggerPhaseLocked(r >> kDelayAShift & 0xFF);
    if ((r >> kTriggerShift & 3) == 2) triggers[1] = TriggerPhaseLocked(r >> kDelayBShift & 0xFF);
  }
  HSimPhantom::MakeEcgSamples(m_ecgBlock.data(), m_phantom.Heart(), m_nextEcgUs - kBlockUs + kSampleUs, kSampleUs,
                              kEcgSamplesPerBlock, static_cast<uint32_t>(m_ecgSamples), triggers[0], triggers[1]);
  m_ecgSamples += kEcgSamplesPerBlock;
  m_ecgPending = true;
  ++m_ecgBlocks;
  m_nextEcgUs += kBlockUs;
  // Blocks nobody read are not made up for: the lead goes on from now.
  if (m_nextEcgUs <= nowUs) m_nextEcgUs = nowUs + kBlockUs;
}

bool HSimProbe::TriggeredLocked() const {
  const uint32_t r = m_registers[kEcgChannelRegister];
  return (r & 1) != 0 && (r >> kTriggerShift & 3) != 0;
}

void HSimProbe::FollowTriggersLocked(int64_t nowUs) {
  if (!TriggeredLocked()) {
    m_triggerPhase = -1.0;
    m_triggerDue = 0;
    return;
  }
  const uint32_t r = m_registers[kEcgChannelRegister];
  const double phase = m_phantom.Heart().Phase(static_cast<double>(nowUs) / 1000.0);
  const double before = m_triggerPhase;
  m_triggerPhase = phase;
  if (before < 0.0) return;
  const bool dual = (r >> kTriggerShift & 3) == 2;
  if (HSimHeart::Passed(before, phase, TriggerPhaseLocked(r >> kDelayAShift & 0xFF))) m_triggerDue = 1;
  if (dual && HSimHeart::Passed(before, phase, TriggerPhaseLocked(r >> kDelayBShift & 0xFF))) m_triggerDue = 2;
}

double HSimProbe::TriggerPhaseLocked(uint32_t tens) const {
  const double period = m_phantom.Heart().periodMs;
  return period > 0.0 ? std::fmod(tens * 10.0 / period, 1.0) : -1.0;
}

int32_t HSimProbe::EcgBlocksMade() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_ecgBlocks;
}

int32_t HSimProbe::StatusQuietMs(intptr_t device, int32_t pollMs) {
  // A clock driven by hand moves with the poller's sleeps: it keeps its pace.
  if (&m_clock != &HOperationSystem::HostMonotonicClock()) return pollMs;
  // A scan started by a write is seen this much later at most.
  constexpr int32_t kLongestQuietMs = 10;
  const int32_t socket = SocketOf(device);
  if (socket < 0 || !m_plugged || m_lost || m_button) return pollMs;
  std::lock_guard<std::mutex> guard(m_lock);
  if (socket != m_activeSocket || m_bPending || m_cPending || m_tlPending || m_mBlockDue || m_ecgPending)
    return pollMs;
  if ((m_registers[15] & 1) == 0) return kLongestQuietMs;
  const uint32_t code = m_registers[1];
  // A sweep's slices come at the volume probe's own pace; the first status
  // read of a scan starts its timing.
  if (!m_wasRunning || (m_volumeModel && (code == 14 || code == 15))) return pollMs;
  int64_t due = INT64_MAX;
  if (!CodeIn(code, {1, 4, 5, 14, 15, 19})) due = m_nextFrameUs;
  if (TimeLineModeLocked()) due = std::min(due, m_nextBlockUs);
  if (m_nextEcgUs > 0) due = std::min(due, m_nextEcgUs);
  if (due == INT64_MAX) return kLongestQuietMs;
  const int64_t waitUs = due - m_clock.NowUs();
  return static_cast<int32_t>(std::clamp<int64_t>((waitUs + 999) / 1000, 0, kLongestQuietMs));
}

bool HSimProbe::MotorPlanLocked(HSimVolumeProbe::MotorPlan& motor) const {
  const uint32_t* w = m_motorPlan;
  const auto clock = static_cast<double>(w[1]);
  float step = 0, angle = 0;
  std::memcpy(&step, &w[2], 4);
  std::memcpy(&angle, &w[3], 4);
  // A plan the motor cannot run (no clock, no step, no frames) leaves the
  // register's sweep.
  if (w[0] == 0 || clock <= 0 || !(step > 0) || !std::isfinite(angle) || w[4] == 0 || w[5] == 0 || w[6] == 0)
    return false;
  motor.sweepDeg = angle;
  motor.slices = static_cast<int32_t>(std::min<uint32_t>(w[4], 512));
  motor.slicePeriodUs = static_cast<int64_t>(std::llround(static_cast<double>(w[5]) * 1e6 / clock));
  motor.degPerSecond = static_cast<double>(step) * clock / static_cast<double>(w[6]);
  // Run mode 1 + 1: the stepped (static) volume, a frame's angle a step.
  motor.stepped = w[0] == 2;
  motor.frameDeg = motor.stepped ? angle / std::max<double>(1.0, static_cast<double>(w[4])) : 0.0;
  return true;
}

void HSimProbe::AdvanceVolumeLocked(bool fourD) {
  uint32_t plan[3 + kMotorPlanWords] = {m_registers[kVolumeMotorRegister], m_registers[kVolumeLineRangeRegister],
                                        m_registers[kVolumePointRangeRegister]};
  std::copy(std::begin(m_motorPlan), std::end(m_motorPlan), plan + 3);
  // A new plan (or a start) begins the sweep again from its first slice.
  if (!m_volume || !m_volume->IsRunning() || fourD != m_volumeFourD ||
      !std::equal(std::begin(plan), std::end(plan), std::begin(m_volumePlan))) {
    HSimVolumeProbeConfig config;
    config.seed = m_config.seed;
    config.moving = m_config.volumeMoves;
    // Each line is sampled down to the window's last sample; a motor word
    // of 0 is the probe's own middle setting.
    const auto lastSample = static_cast<int32_t>(plan[2] >> 16);
    if (lastSample > 0) config.samples = std::min(config.samples, (lastSample + 2) / 2 * 2);
    const auto splay = static_cast<int32_t>(plan[0] & 0xFF);
    const auto quality = static_cast<int32_t>(plan[0] >> 8 & 0xF);
    m_volume = std::make_unique<HSimVolumeProbe>(config, m_clock);
    HSimVolumeProbe::MotorPlan motor;
    if (MotorPlanLocked(motor))
      m_volume->Start(motor, fourD);
    else
      m_volume->Start(splay ? splay : 60, plan[0] ? quality : 2, fourD);
    m_volumeStartUs = m_clock.NowUs();
    std::copy(std::begin(plan), std::end(plan), std::begin(m_volumePlan));
    m_volumeFourD = fourD;
    m_bPending = false;
    m_volumePending = false;
  }
  if (m_bPending) return;
  const std::vector<uint8_t> package = m_volume->TakeNextPackage();
  if (package.empty()) return;
  std::memset(m_bFrame.data(), 0, m_bFrame.size());
  std::memcpy(m_bFrame.data(), package.data(), std::min(package.size(), m_bFrame.size()));
  // On this link a frame whose first byte has bit 7 set is an inverted
  // one: the package number's low byte goes with seven bits.
  m_bFrame[0] &= 0x7F;
  m_bPending = true;
  m_volumePending = true;
  ++m_framesMade;
}

double HSimProbe::PulseHz(const uint32_t* words, size_t count) {
  // The pulse plays its level codes at 160 MHz; idle is code 3. One period
  // is a run of one level and the run of the other that follows it.
  int32_t runs[2] = {0, 0};
  int32_t run = -1, last = -1;
  for (size_t w = 0; w < count; ++w)
    for (int32_t j = 0; j < 16; ++j) {
      const auto code = static_cast<int32_t>(words[w] >> (2 * j) & 3u);
      if (run < 0 && code == 3) continue;
      if (code != last) {
        if (++run >= 2 || code == 3) return runs[0] > 0 && runs[1] > 0 ? 160e6 / (runs[0] + runs[1]) : 0.0;
        last = code;
      }
      ++runs[run];
    }
  return 0.0;
}

double HSimProbe::ZivudidTransmitHzLocked() const {
  return PulseHz(m_txCodes.data() + kZivudidCodeWord, m_txCodes.size() - kZivudidCodeWord);
}

double HSimProbe::ColourNyquistMs() {
  std::lock_guard<std::mutex> guard(m_lock);
  return ColourNyquistMsLocked();
}

double HSimProbe::ColourNyquistMsLocked() const {
  const int64_t periodL = m_ctrl[2] & 0x7FFFF;
  const double prfHz = periodL > 0 ? 4e7 / static_cast<double>(periodL) : 0.0;
  return HSimPhantom::NyquistMs(prfHz, PulseHz(m_txCodes.data() + kColourCodeWord, kZivudidCodeWord - kColourCodeWord));
}

namespace {
int16_t Low(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF); }
int16_t High(uint32_t w) { return static_cast<int16_t>(w >> 16); }
// Line origins are written in quarters of the way sound goes in one
// 160-MHz tick.
constexpr double kOriginUnitMm = HSimPhantom::kSoundMmPerUs / 160.0 / 4.0;
}  // namespace

double HSimProbe::LineOfGeometryLocked(uint32_t origin, uint32_t direction, double steer) const {
  const HSimScanHead& head = m_phantom.Head();
  const double centre = (HSimPhantom::kLines - 1) / 2.0;
  switch (head.kind) {
    case HSimScanHead::Kind::Linear: {
      // A steered line's origin is turned with it.
      const double x = Low(origin) * kOriginUnitMm / std::cos(steer);
      return head.linePitchMm > 0 ? centre + x / head.linePitchMm : centre;
    }
    case HSimScanHead::Kind::Convex: {
      // The transmit direction is the line's angle on the arc.
      const double a = std::atan2(static_cast<double>(Low(direction)), static_cast<double>(High(direction)));
      return head.lineAngle > 0 ? centre + a / head.lineAngle : centre;
    }
    case HSimScanHead::Kind::Phased:
      // The lines of a phased array share its centre: the origin's place
      // along the face counts the line's angle.
      return head.lineAngle > 0 ? centre + Low(origin) * kOriginUnitMm / head.lineAngle : centre;
  }
  return centre;
}

void HSimProbe::KeepFiredColourLocked(uint8_t* frame) const {
  // The entries of the colour transmit table the ensemble firings name.
  const int32_t slots = static_cast<int32_t>(m_ctrl[3] & 0xFFF) + 1;
  int32_t low = 256, high = -1;
  for (int32_t i = 6144; i < 8192 && i < 6144 + slots; ++i) {
    const uint32_t word = m_scanRam[static_cast<size_t>(i)];
    if ((word >> 4 & 7) != 2) continue;
    const auto entry = static_cast<int32_t>(word >> 24);
    if (m_scanRam[kColourDirectionWord + static_cast<size_t>(entry)] == 0) continue;
    low = std::min(low, entry);
    high = std::max(high, entry);
  }
  // A sequence without colour firings (none written yet) leaves the frame.
  if (high < 0) return;
  auto lineOf = [this](int32_t entry) {
    return LineOfGeometryLocked(m_scanRam[kColourOriginWord + static_cast<size_t>(entry)],
                                m_scanRam[kColourDirectionWord + static_cast<size_t>(entry)], 0.0);
  };
  double first = lineOf(low), last = lineOf(high);
  if (first > last) std::swap(first, last);
  // A transmit line's echoes reach half-way to its neighbours.
  double reach = 0.0;
  if (high > low) reach = (last - first) / (high - low) / 2.0;
  else if (low + 1 < 256 && m_scanRam[kColourDirectionWord + static_cast<size_t>(low) + 1] != 0)
    reach = std::abs(lineOf(low + 1) - first) / 2.0;
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* line = frame + static_cast<size_t>(i) * HSimPhantom::kLineBytes;
    if (i >= first - reach && i <= last + reach) continue;
    std::memset(line, 0x7F, 256);
    std::memset(line + 256, 1, 256);
  }
}

void HSimProbe::KeepColourDepthLocked(uint8_t* frame) const {
  const uint32_t dots = m_ctrl[kColourDotsWord], box = m_ctrl[kColourBoxDepthWord];
  const auto firstDot = static_cast<int32_t>(dots & 0xFFFF), lastDot = static_cast<int32_t>(dots >> 16);
  // No range written yet: the whole line.
  if (lastDot <= firstDot) return;
  double blind = 0.0;
  if (m_phantom.LeadBytes() != 0) {
    // The box's top and bottom stand as many dots apart as its depth in
    // 420ths gives; the dots before its top that its depth does not
    // account for lie in the blind area.
    const auto top = static_cast<int32_t>(box & 0xFFFF), bottom = static_cast<int32_t>(box >> 16);
    if (bottom > top) blind = firstDot - top * static_cast<double>(lastDot - firstDot) / (bottom - top);
  }
  const double first = (firstDot - blind) / kColourDecimation, last = (lastDot - blind) / kColourDecimation;
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* line = frame + static_cast<size_t>(i) * HSimPhantom::kLineBytes;
    for (int32_t k = 0; k < 256; ++k) {
      if (k >= first - 0.5 && k <= last + 0.5) continue;
      line[k] = 0x7F;
      line[256 + k] = 1;
    }
  }
}

double HSimProbe::BSteerLocked() const {
  if (m_phantom.Head().kind == HSimScanHead::Kind::Convex) return ConvexBSteerLocked();
  if (m_phantom.Head().kind != HSimScanHead::Kind::Linear) return 0.0;
  // A linear array's steered line leaves from its element on the face
  // turned with it: its origin lies as far below the face's middle as
  // tan(steer) of its way across. The outermost written line of the middle
  // frame tells it most finely (the frames either side of it are the
  // compounding's own angles).
  size_t outer = 0;
  int32_t widest = 0;
  for (size_t k = 0; k < kBFrameEntries; ++k) {
    const size_t entry = kBMiddleFrameEntry + k;
    if (m_scanRam[kBDirectionWord + entry] == 0) continue;
    const int32_t across = std::abs(static_cast<int32_t>(Low(m_scanRam[entry])));
    if (across > widest) widest = across, outer = entry;
  }
  if (widest == 0) return 0.0;
  return std::atan(static_cast<double>(High(m_scanRam[outer])) / Low(m_scanRam[outer]));
}

double HSimProbe::ConvexBSteerLocked() const {
  // A convex array's steered line keeps its direction word (its place on
  // the arc) and is steered by its delays; its centre element moves off the
  // straight line's, the further the further out the line lies and the same
  // way on both sides of the middle: the centres of the middle frame bend
  // from a straight function of the line's angle, upwards when steered
  // towards +x. How far, control 0x80A0 tells (the sine of the frames'
  // angle). The bend is fitted over the inner three quarters of the face,
  // clear of the centres the ends of the array hold back.
  struct Entry {
    double angle, centre;
  };
  std::vector<Entry> entries;
  double widest = 0.0;
  for (size_t k = 0; k < kBFrameEntries; ++k) {
    const size_t entry = kBMiddleFrameEntry + k;
    const uint32_t direction = m_scanRam[kBDirectionWord + entry];
    if (direction == 0) continue;
    const double a = std::atan2(static_cast<double>(Low(direction)), static_cast<double>(High(direction)));
    entries.push_back({a, Low(m_scanRam[kBCentreWord + entry]) / 32.0});
    widest = std::max(widest, std::fabs(a));
  }
  if (!(widest > 0)) return 0.0;
  // centre = c0 + c1 a + c2 a^2 by least squares, in a / widest.
  double m[3][4] = {};
  int32_t used = 0;
  for (const Entry& e : entries) {
    const double u = e.angle / widest;
    if (std::fabs(u) > 0.75) continue;
    const double p[3] = {1.0, u, u * u};
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t c = 0; c < 3; ++c) m[r][c] += p[r] * p[c];
      m[r][3] += p[r] * e.centre;
    }
    ++used;
  }
  if (used < 8) return 0.0;
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t r = c + 1; r < 3; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int32_t k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
    }
  const double bend = m[2][3] / m[2][2];
  // Straight lines' centres lie on a straight function to within their
  // rounding, 1/32 of an element; a steer of one degree bends them by more
  // than ten times that across the fitted part.
  if (std::fabs(bend) * 0.75 * 0.75 < 2.0 / 32.0) return 0.0;
  const double sine = std::clamp(std::abs(Low(m_ctrl[kBSteerWord])) / 32767.0, 0.0, 1.0);
  return bend > 0 ? std::asin(sine) : -std::asin(sine);
}

void HSimProbe::AimLocked() {
  // The B frames' lines lean as they are fired: the tissue is scanned along
  // them from now on.
  const double bSteer = BSteerLocked();
  if (bSteer != m_phantom.BSteer() && m_phantom.SetBSteer(bSteer)) m_framesMadeOnce = false;
  // The M line: the transmit line of the first M word of the sequence,
  // an entry of the B line table.
  for (size_t i = 6144; i < m_scanRam.size(); ++i) {
    const uint32_t word = m_scanRam[i];
    if ((word >> 4 & 7) != 1) continue;
    const size_t entry = word >> 24;
    const uint32_t direction = m_scanRam[kBDirectionWord + entry];
    // An entry the front end has not written (no direction) leaves the line.
    if (direction != 0) {
      const double line = LineOfGeometryLocked(m_scanRam[entry], direction, m_phantom.BSteer());
      m_phantom.SetMLine(static_cast<int32_t>(std::lround(std::clamp(line, 0.0, HSimPhantom::kLines - 1.0))));
    }
    break;
  }
  // The Doppler beam: nothing until the front end has written its line's
  // direction and the gate's time.
  const uint32_t direction = m_scanRam[kZivudidDirectionWord];
  const uint32_t gateTicks = m_ctrl[kGateTimeWord] >> 16;
  if (direction == 0 || gateTicks == 0) return;
  HSimZivudidBeam beam = m_phantom.ZivudidBeam();
  // The steering: the angle's size from its sine, its way from the turn of
  // the receive origin (towards +x when the far side of the face dips).
  const uint32_t angles = m_ctrl[kPwAngleWord];
  const uint32_t rx = m_scanRam[kZivudidRxOriginWord];
  double steer = std::asin(std::clamp(std::abs(Low(angles)) / 32767.0, 0.0, 1.0));
  if (static_cast<int32_t>(Low(rx)) * High(rx) < 0) steer = -steer;
  const double line = LineOfGeometryLocked(m_scanRam[kZivudidOriginWord], direction, steer);
  m_phantom.Head().Origin(line, beam.x0, beam.z0);
  beam.angle = m_phantom.Head().LineAngle(line) + steer;
  // The gate: its centre from its one-way time, its length from its first
  // and last samples at 40 MHz over the Zivudid divisor (a round trip).
  beam.gateMm = gateTicks * HSimPhantom::kSoundMmPerUs / 160.0;
  const uint32_t gate = m_ctrl[kGateSamplesWord];
  const uint32_t divisor = m_ctrl[kZivudidDivisorWord] & 0x3F;
  const int32_t first = static_cast<int32_t>(gate & 0xFFFF), last = static_cast<int32_t>(gate >> 16);
  if (divisor > 0 && last > first)
    beam.gateLengthMm = (last - first) * divisor / 40.0 * HSimPhantom::kSoundMmPerUs / 2.0;
  const double hz = ZivudidTransmitHzLocked();
  if (hz > 0) beam.transmitHz = hz;
  const HSimZivudidBeam& now = m_phantom.ZivudidBeam();
  const bool same = now.x0 == beam.x0 && now.z0 == beam.z0 && now.angle == beam.angle && now.gateMm == beam.gateMm &&
                    now.gateLengthMm == beam.gateLengthMm && now.transmitHz == beam.transmitHz;
  // The streams start again only for a beam that moved.
  if (!same) m_phantom.SetZivudidBeam(beam);
}

double HSimProbe::TransmitFrequencyRatio() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.FrequencyRatio();
}

double HSimProbe::TransmitFocusMm() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.FocusMm();
}

double HSimProbe::FocusDepthMm(uint32_t offset) {
  constexpr int32_t kFoci = 8, kFirstOffset = 108;
  const auto n = kFirstOffset - static_cast<int32_t>(offset);
  return n >= 0 && n < 2 * kFoci && n % 2 == 0 ? FocusDepthOf(n / 2) : 0.0;
}

void HSimProbe::FollowTransmitLocked() {
  // A transmit not yet written (no pulse, no focus) is the factory's.
  const HSimProbeModel* model = ModelAt(m_activeSocket);
  double ratio = 1.0;
  const double hz = PulseHz(m_txCodes.data(), kBZoneCodeWords);
  if (model && model->factoryPulseTicks > 0 && hz > 0) ratio = hz / (160e6 / model->factoryPulseTicks);
  const double focus = FocusDepthMm(m_ctrl[kBFocusWord] & 0xFFFF);
  const double factoryFocus = model ? FocusDepthOf(model->factoryFocus) : 0.0;
  if (ratio == m_phantom.FrequencyRatio() && focus == m_phantom.FocusMm()) return;
  // Repeated frames show the tissue at the new transmit from the next one on.
  if (m_phantom.SetTransmit(ratio, focus, factoryFocus)) m_framesMadeOnce = false;
}

int32_t HSimProbe::MLine() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.MLine();
}

HSimZivudidBeam HSimProbe::ZivudidBeam() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.ZivudidBeam();
}

double HSimProbe::BSteer() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_phantom.BSteer();
}

const std::vector<HSimProbeModel>& SimulatedProbes() {
  // As the probe data describes them: 128 elements at 0.3 mm; 128 at 0.4 mm
  // on a 40-mm arc; 64 over a quarter turn.
  static const double kConvexFan = 127 * 2.0 * std::asin(0.4 / 80.0);
  // Their first B frequencies (6, 2.5, 2 and 3 MHz) are pulses of 26, 64,
  // 80 and 54 ticks.
  static const std::vector<HSimProbeModel> probes = {{5, 0, "linear", 38.4, 0.0, 26},
                                                     {33, 0, "convex", kConvexFan, 40.0, 64},
                                                     {115, 7350, "phased", 1.5708, 0.0, 80},
                                                     {140, 10250, "tee", 1.5708, 0.0, 54},
                                                     // Two crossed linear arrays of the linear probe's face.
                                                     {150, 10550, "biplane", 38.4, 0.0, 26},
                                                     // The volume probe's array is the convex one.
                                                     {216, 10450, "volume", kConvexFan, 40.0, 64}};
  return probes;
}

HSimScanHead ScanHeadOf(const HSimProbeModel* model) {
  HSimScanHead head;
  if (!model) return head;
  const std::string_view kind(model->kind);
  const double between = model->span / (HSimPhantom::kLines - 1);
  if (kind == "linear" || kind == "biplane") {
    head.linePitchMm = between;
  } else if (kind == "convex" || kind == "volume") {
    head.kind = HSimScanHead::Kind::Convex;
    head.radiusMm = model->radiusMm;
    head.lineAngle = between;
  } else {
    head.kind = HSimScanHead::Kind::Phased;
    head.lineAngle = between;
  }
  return head;
}

const HSimProbeModel* FindSimulatedProbe(int32_t id) {
  for (const HSimProbeModel& m : SimulatedProbes())
    if (m.id == id) return &m;
  return nullptr;
}
