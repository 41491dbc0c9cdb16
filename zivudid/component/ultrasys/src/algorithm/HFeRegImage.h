#pragma once
// The front-end register image: the process-wide shadow of the probe's
// register and table space that the front-end computation fills, block by
// block, and writes to the probe. The probe link and frame sources read a
// few control words from other threads, so single words are read and
// written through atomic references; whole blocks are filled and sent on
// the application thread only.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

class HFeRegImage {
 public:
  // Block 1 as the readers outside the front end see it: its 256 words
  // (the 80 control words, then the first 176 words of block 3).
  static constexpr uint32_t kBytes = 0x400;
  // Byte offsets of the words read outside the front end.
  static constexpr uint32_t kCompoundMode = 0xF4;  // 4 three-frame, 2 two-frame, else none
  static constexpr uint32_t kWord76 = 0x130;       // bit 3: B frames of 2 MiB in four pieces
  // How the image data source converts colour lines: bit 6 clear,
  // velocity and power interleaved; set, one byte a point, halved with
  // bit 4 set and inverted without it.
  static constexpr uint32_t kColourOneByte = 0x40;
  static constexpr uint32_t kColourHalved = 0x10;

  static constexpr int32_t kBlocks = 32;
  static constexpr int32_t kScanRamWords = 8192;
  static constexpr int32_t kControlWords = 80;
  static constexpr uint32_t kControlBase = 0x8000;
  // The scan zoom's window, all 0 for none: the box's lines (sixteenths of
  // a picture line, last << 16 | first), the picture's line count, and the
  // box's depths under the face (tenths of a mm, far << 16 | near). The
  // probe fires and samples only inside it.
  static constexpr int32_t kZoomLinesWord = 65, kZoomLineCountWord = 66, kZoomDepthWord = 67;

  struct Block {
    uint8_t dirty = 0;
    uint32_t* source = nullptr;
    uint32_t address = 0;
    uint16_t words = 0;
  };

  HFeRegImage() : m_storage(StorageWords(), 0) { BuildBlocks(); }
  HFeRegImage(const HFeRegImage&) = delete;
  HFeRegImage& operator=(const HFeRegImage&) = delete;

  // Word at a byte offset into block 1 (0 outside it).
  uint32_t Word(uint32_t byteOffset) const {
    if (byteOffset >= kBytes) return 0;
    return std::atomic_ref<uint32_t>(m_storage[kBlock1Start + byteOffset / 4]).load(std::memory_order_relaxed);
  }
  void SetWord(uint32_t byteOffset, uint32_t value) {
    if (byteOffset < kBytes)
      std::atomic_ref<uint32_t>(m_storage[kBlock1Start + byteOffset / 4]).store(value, std::memory_order_relaxed);
  }
  // Control word n of block 1 by index, and one of its bit fields (the
  // value truncated to the field, the other bits kept).
  uint32_t Ctrl(int32_t n) const { return Word(static_cast<uint32_t>(n) * 4); }
  void SetCtrl(int32_t n, uint32_t value) { SetWord(static_cast<uint32_t>(n) * 4, value); }
  void SetCtrlField(int32_t n, int32_t lowBit, int32_t width, uint32_t value) {
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    SetCtrl(n, (Ctrl(n) & ~(mask << lowBit)) | ((value & mask) << lowBit));
  }

  // Scan set-up values the table computations leave for the scan set-up.
  struct ScanSetup {
    uint8_t ssr = 0;               // low byte of the B sample-rate divisor
    // B sampling divisors, each used as value + 1: the decimation that
    // the receive path does before the upload.
    int32_t bDiv1 = 3, bDiv2 = 1;
    int32_t cDiv = 0;              // colour sampling divisor, used as value + 1
    int32_t bSampleDiv = 4;        // B sample divisor of the line overhead
    int32_t bLinePeriod = 0;       // 40-MHz clocks
    int32_t bLinePeriodLevel = 0;  // the system depth level it was made for
    int32_t bLinePoints = 0;
    int32_t bUploadLast = 0;       // points per uploaded line - 1
    int32_t bBeamIndex = 0;        // receive beams per transmit - 1
    // The probe's B transmit line interval (its scan byte 6, bits 1..4;
    // 0 until a probe is selected).
    int32_t bLineInterval = 0;
    // Interleaved transmit groups of a B frame (1, 2 or 4) as the probe's
    // first rate byte asks for them (bit 7, kept in bTxLineFlag), and the
    // transmit line step in receive lines that follows from them.
    int32_t bTxLineFlag = 0;
    int32_t lineInterleave = 1;
    int32_t bLineStep = 0;
    // Parallel receive as the probe's B scan bytes give it: the B 2- and
    // 4-fold flags, three receive flags, receive multiples of B, colour
    // and Zivudid and their fixed receive factors, and the flag of B scan
    // byte 5 bit 6.
    int32_t bFold2 = 0, bFold4 = 0;
    int32_t rxFlags[3] = {};
    int32_t bRxMultiple = 0, cRxMultiple = 0, dRxMultiple = 0;
    int32_t cRxFactor = 0, dRxFactor = 0;
    int32_t bScanByte5Bit6 = 0;
    // Colour decimation before the upload, each used as value + 1 (cDiv is
    // the first one), and the colour point mode: 512 points per line when
    // set, else 256.
    int32_t cDiv4 = 0;
    uint8_t cPoint512Mode = 0;
    int32_t cSsr = 0;
    // M timing in 40-MHz clocks and its line grouping.
    int32_t mLinePeriod = 0;
    int32_t mFrameGap = 0;
    int32_t mLineGroup = 0;
    int32_t mLineStep = 0;
    // B with M: B lines per frame and B lines between two M groups.
    int32_t bmFrameLines = 0;
    int32_t bmBLines = 0;
    // Zivudid timing: the sample divisor of the line overhead, the PRF in
    // Hz, the line period value x 1000, the PRF in 40-MHz clocks, points
    // per line and the transmit frequency (Hz).
    int32_t dSampleDiv = 4;
    float dPrfHz = 0.0f;
    float dPeriodValue = 0.0f;
    uint32_t dPrfCode = 0;
    int32_t dPoints = 0;
    float pwTxFreqHz = 0.0f;
    // High PRF: Zivudid periods in flight at once (0: off).
    int32_t dHighPrfMultiple = 0;
    // B with M: M lines in one B frame's receive window and their group.
    int32_t mSubFrameLines = 0;
    int32_t mSubFrameGroup = 0;
    // The B receive range, relative to the centre line and as absolute
    // line numbers.
    int32_t bRecvStart = 0, bRecvEnd = 0;
    int32_t bRecvFirst = 0, bRecvLast = 0;
    float bLineSpacing = 0.0f;  // display points between two B lines
    // Colour and Zivudid transmit pulses: the divider mode of their pulse
    // lengths (0: full clock) and the pattern flag.
    int32_t cdPulseMode = 0;
    uint8_t cdTxFlag = 0;
    // B transmit pulses of the four focal zones: half of each pulse's
    // length (clocks), each zone's pattern flag, the steps of the first
    // zone's pulse less one, and the divider mode of the step lengths.
    int32_t bHalfPulses[4] = {};
    uint8_t bTxFlags[4] = {};
    int32_t bTxLength = 0;
    int32_t bPulseMode = 0;
    // Colour transmit focus: its depth (mm) and the one-way time to it
    // (160-MHz clocks).
    float cFocusDepth = 0.0f;
    int32_t cFocusTime = 0;
    // B steering outside compounding: the level and the probe's angle for
    // it (radians).
    int32_t bSteerLevel = 0;
    float bSteerAngle = 0.0f;
    // Colour scan control: the probe's colour timing x 1000 and the four
    // unit flags beside the ensemble (control word 45).
    float cTiming = 0.0f;
    uint8_t cUnitFlags[4] = {};
    // Colour thresholds: the first colour point they start at, and the
    // colour periods a line's points are counted over (used as value + 1)
    // where the points are not counted out.
    int32_t cThresholdStart = 0;
    int32_t cThresholdPeriods = 0;
    // Colour line timing: the sample words of the line overhead, the line
    // group (at least 8 used), the mode byte that asks for 12 lines a
    // packet, and the ensemble base and step the frame's steps count from.
    int32_t cSampleDiv = 4;
    int32_t cGroupSize = 8;
    int32_t cModeByte = 0;
    int32_t cEnsembleBase = 0;
    int32_t cEnsembleStep = 0;
    // What the colour line numbering leaves: transmit lines (first, last,
    // the span of the fired groups), the display lines, the groups, lines a
    // packet, the packet line rate (lines per ms), the Zivudid slots when
    // colour and Zivudid interleave, and the ensemble steps.
    int32_t cTxFirst = 0, cTxLast = 0, cTxSpan = 0;
    int32_t cDispFirst = 0, cDispLast = 0;
    int32_t cGroups = 0, cLinesPerPacket = 0, cLineRate = 0;
    int32_t cInterleaveRatio = 0, cInterleaveSlots = 0;
    int32_t cEnsembleSteps = 0;
    float cPrfHz = 0.0f;
    // B transmit focus of the four focal zones: the focus times (160-MHz
    // clocks of the round trip) and the apertures (elements).
    int32_t bFocusTimes[4] = {};
    int32_t bApertures[4] = {};
    // The virtual apex behind the skin line (mm): how the steering table
    // places it (0 from the probe's geometry, 1 the table's own offset, 2
    // the stored one) and the resulting offset.
    int32_t steerTableType = 0;
    float steerTableApex = 0.0f;
    float storedApex = 0.0f;
    float apexOffset = 0.0f;
  };
  ScanSetup& Setup() { return m_setup; }

  // The colour-priority section: the first 256 words of the back end's
  // colour-over-grey table, which the front end weighs its colour samples
  // against the tissue with (0xF400, a table no computation fills).
  static constexpr int32_t kColourPriorityBlock = 22;
  // How a block reaches the probe at once (address, words, count): the
  // front-end control block installs its register-block write; none
  // installed, nothing is sent. Gives back the writer it replaces.
  using BlockWriter = bool (*)(uint32_t address, const uint32_t* words, int32_t count);
  static BlockWriter SetBlockWriter(BlockWriter writer) { return BlockWriterSlot().exchange(writer); }
  // Sends block n with the address and count the image keeps for it;
  // false when nothing could send it or the write failed.
  bool WriteBlockNow(int32_t n) const {
    const BlockWriter writer = BlockWriterSlot().load();
    if (!writer || n < 0 || n >= kBlocks) return false;
    const Block& b = m_blocks[n];
    return writer(b.address, b.source, b.words);
  }

  Block& GetBlock(int32_t n) { return m_blocks[n]; }
  const Block& GetBlock(int32_t n) const { return m_blocks[n]; }
  void MarkDirty(int32_t n) {
    if (n >= 0 && n < kBlocks) m_blocks[n].dirty = 1;
  }
  uint32_t* ScanRam() { return m_storage.data(); }
  const uint32_t* ScanRam() const { return m_storage.data(); }
  // The table stretches after the control words, one after another as the
  // image keeps them (block 3 first); kTableWords of them.
  const uint32_t* TableMemory() const { return m_storage.data() + kBlock1Start + kControlWords; }
  static constexpr size_t TableWords() { return StorageWords() - kBlock1Start - kControlWords; }

  // The colour conversion bits (kColourOneByte, kColourHalved) and the
  // scan converter's row sampling live apart from the tables: the words
  // behind the control block are the depth-gain codes, which every depth
  // and mode change rewrites.
  uint32_t ColourConversion() const { return m_colourConversion.load(std::memory_order_relaxed); }
  void SetColourConversion(uint32_t bits) { m_colourConversion.store(bits, std::memory_order_relaxed); }
  void SyncColourConversion() { SetColourConversion(Ctrl(kColourWord) & (kColourOneByte | kColourHalved)); }
  bool DscRowSampled() const { return m_dscRowSampled.load(std::memory_order_relaxed); }
  void SetDscRowSampled(bool on) { m_dscRowSampled.store(on, std::memory_order_relaxed); }

  // Zero-filled storage, all blocks clean, the defaults of a new image.
  void Clear() {
    std::memset(m_storage.data(), 0, m_storage.size() * sizeof(uint32_t));
    for (Block& b : m_blocks) b.dirty = 0;
    m_frameRate = 8.0f;
    m_maxFrameRate = kNoFrameRateLimit;
    m_soundSpeed = 1540;
    m_scanMode = m_compound = m_cEnsemble = m_dPeriod = m_nullBeforeD = 0;
    m_bDepth = m_cDepth = m_pwGate = 0.0f;
    m_setup = ScanSetup{};
    m_colourConversion = 0;
    m_dscRowSampled = false;
  }
  // --- scan parameters the front-end computation sets ---
  // Scan mode and its class in control word 0x8048 bits 2-4.
  void SetScanMode(int32_t code) {
    m_scanMode = code;
    uint32_t cls = 0;
    if (code == 1) cls = 1;
    else if (code == 5 || code == 7) cls = 4;
    else if (code == 8) cls = 3;
    else if (code == 9) cls = 2;
    SetCtrlField(kModeWord, 2, 3, cls);
  }
  int32_t GetScanMode() const { return m_scanMode; }
  // The beam index and the parallel receive of the probe's B scan control
  // bytes 5 and 6; their flags into control word 0x8048 (bits 1, 7, 8, 10,
  // 11 and 14, the others kept).
  void SetBeamConfig(int32_t index, uint8_t scanByte5, uint8_t scanByte6) {
    ScanSetup& s = m_setup;
    s.bBeamIndex = index;
    const int32_t k = (scanByte6 & 0x1F) / 4 - 1;
    s.bFold2 = k > 0 ? 1 : 0;
    s.bFold4 = k > 1 ? 1 : 0;
    const int32_t r1 = scanByte5 >> 5 & 1, r2 = scanByte6 >> 5 & 1, r3 = scanByte6 >> 6 & 1;
    s.rxFlags[0] = r1;
    s.rxFlags[1] = r2;
    s.rxFlags[2] = r3;
    s.cRxFactor = 1;
    s.dRxFactor = 0;
    s.bRxMultiple = (r2 + 1) * (s.bFold4 + 1) * (s.bFold2 + 1) * 4;
    s.cRxMultiple = (r3 + 1) * 2 * (r1 + 1) * 4;
    s.dRxMultiple = 4;
    SetCtrlField(kModeWord, 1, 1, static_cast<uint32_t>(s.bFold2));
    SetCtrlField(kModeWord, 7, 1, static_cast<uint32_t>(s.bFold4));
    SetCtrlField(kModeWord, 8, 1, static_cast<uint32_t>(r1));
    SetCtrlField(kModeWord, 10, 2, static_cast<uint32_t>(r2 | r3 << 1));
    SetCtrlField(kModeWord, 14, 1, scanByte5 >> 7 & 1u);
    s.bScanByte5Bit6 = scanByte5 >> 6 & 1;
  }
  // The B transmit interleave from the probe's first rate byte (bit 7 asks
  // for it) and the probe's interleave value (above 0: two groups even
  // with 2-fold receive). Compounded frames are never interleaved. Needs
  // the beam configuration and the compounding switch in force.
  void SetBTxLineInterleave(uint8_t rateByte, float probeValue) {
    ScanSetup& s = m_setup;
    s.bTxLineFlag = rateByte >> 7 & 1;
    if (s.bTxLineFlag == 1 && m_compound == 0)
      s.lineInterleave = s.bFold2 == 0 || probeValue > 0.0f ? 2 : 4;
    else
      s.lineInterleave = 1;
    s.bLineStep = s.bRxMultiple / (s.lineInterleave >= 4 ? 4 : 2);
  }
  void SetDepthValue(float depth) { m_bDepth = m_cDepth = depth; }
  float GetBDepth() const { return m_bDepth; }
  void SetBSpaceCompound(int32_t on) {
    m_compound = on;
    SetCtrlField(kModeWord, 5, 1, static_cast<uint32_t>(on));
  }
  void SetBEmitFocus(const uint16_t pair[2]) { SetCtrl(10, static_cast<uint32_t>(pair[1]) << 16 | pair[0]); }
  void SetCEmitFocus(int32_t value) { SetHalf(0x2C, static_cast<uint16_t>(value)); }
  // The gate time in 40-MHz ticks of the round trip to the gate depth (mm).
  void SetPwGate(float depth) {
    m_pwGate = depth;
    // Without a sound speed there is no time to the gate: the word stays.
    if (m_soundSpeed <= 0) return;
    const double ticks = static_cast<double>(depth) / (m_soundSpeed * 1000.0) * 4.0 * 4e7;
    SetHalf(0x2E, static_cast<uint16_t>(static_cast<int32_t>(ticks >= 0 ? ticks + 0.5 : ticks - 0.5)));
  }
  void SetPwAngles(const int32_t pair[2]) {
    SetHalf(0xA4, static_cast<uint16_t>(pair[0] < 0 ? -pair[0] : pair[0]));
    SetHalf(0xA6, static_cast<uint16_t>(pair[1] < 0 ? -pair[1] : pair[1]));
  }
  void SetCEnsemble(int32_t n) {
    m_cEnsemble = n;
    SetCtrlField(kColourWord, 0, 4, static_cast<uint32_t>(n - 1));
  }
  void SetCExtraCount(int32_t extra) { SetCtrlField(kColourWord, 8, 4, static_cast<uint32_t>(extra)); }
  // Bit 6: 512 colour points a line (one byte each); bit 4: the power
  // type (halved). The frame source converts colour data by these two.
  void SetColourControlFlag(int32_t flag) {
    SetCtrlField(kColourWord, 6, 1, static_cast<uint32_t>(flag));
    SyncColourConversion();
  }
  void SetColourTypeBit(int32_t type) {
    SetCtrlField(kColourWord, 4, 1, static_cast<uint32_t>(type) & 1u);
    SyncColourConversion();
  }
  int32_t GetColourFlagBit6() const { return static_cast<int32_t>(Ctrl(kColourWord) >> 6 & 1); }
  int32_t GetColourFlagBit4() const { return static_cast<int32_t>(Ctrl(kColourWord) >> 4 & 1); }
  // Stored only when it changes.
  void SetDPeriod(int32_t ticks) {
    if (ticks != m_dPeriod) m_dPeriod = ticks;
  }
  int32_t GetDPeriod() const { return m_dPeriod; }
  void SetNullScanBeforeD(float x) { m_nullBeforeD = static_cast<int32_t>(x + 0.5f); }
  int32_t GetNullScanBeforeD() const { return m_nullBeforeD; }

  float GetFrameRate() const { return m_frameRate.load(); }
  void SetFrameRate(float fps) { m_frameRate.store(fps); }
  // The highest frame rate the scan set-up may aim at: the probe's target
  // rate above it is brought down to it. 4096 (the default) limits nothing.
  static constexpr float kNoFrameRateLimit = 4096.0f;
  float GetMaxFrameRate() const { return m_maxFrameRate; }
  void SetMaxFrameRate(float fps) { m_maxFrameRate = fps > 0.01f ? fps : kNoFrameRateLimit; }
  int16_t GetSoundSpeed() const { return m_soundSpeed; }
  void SetSoundSpeed(int32_t value) { m_soundSpeed = static_cast<int16_t>(value); }

 private:
  struct Layout {
    int32_t block;
    uint32_t address;
    uint16_t words;
  };
  // Blocks 2 to 31 in the order their stretches follow each other after the
  // scan RAM and block 1's 80 control words; -1 is an unused gap.
  static constexpr Layout kStretches[] = {
      {3, 0x08400, 256},   {2, 0x08800, 256},   {4, 0x09000, 256},   {5, 0x09400, 256},   {6, 0x09800, 1024},
      {7, 0x0A800, 256},   {8, 0x0AC00, 256},   {9, 0x0B000, 512},   {10, 0x0B800, 512},  {12, 0x0C000, 1024},
      {13, 0x0D000, 256},  {14, 0x0D400, 256},  {11, 0x0D800, 256},  {15, 0x0DC00, 128},  {16, 0x0DE00, 128},
      {17, 0x0E000, 256},  {18, 0x0E400, 256},  {19, 0x0E800, 256},  {20, 0x0EC00, 256},  {21, 0x0F000, 256},
      {22, 0x0F400, 256},  {25, 0x0F800, 256},  {26, 0x0FC00, 256},  {23, 0x10000, 1024}, {24, 0x11000, 256},
      {27, 0x11400, 256},  {-1, 0, 512},        {28, 0x12000, 1024}, {29, 0x13000, 256},  {30, 0x13400, 10240},
      {31, 0x1D400, 1024}};
  static constexpr size_t kBlock1Start = kScanRamWords;
  static constexpr int32_t kModeWord = 18;    // 0x8048
  static constexpr int32_t kColourWord = 45;  // 0x80B4

  // A 16-bit half of a control word by its byte offset (little-endian
  // halves: the lower address is the low half).
  void SetHalf(uint32_t byteOffset, uint16_t value) {
    SetCtrlField(static_cast<int32_t>(byteOffset / 4), (byteOffset & 2) ? 16 : 0, 16, value);
  }

  static constexpr size_t StorageWords() {
    size_t n = kBlock1Start + kControlWords;
    for (const Layout& l : kStretches) n += l.words;
    return n;
  }
  void BuildBlocks() {
    m_blocks[0] = {0, m_storage.data(), 0x00000, kScanRamWords};
    m_blocks[1] = {0, m_storage.data() + kBlock1Start, kControlBase, 256};
    size_t at = kBlock1Start + kControlWords;
    for (const Layout& l : kStretches) {
      if (l.block >= 0) m_blocks[l.block] = {0, m_storage.data() + at, l.address, l.words};
      at += l.words;
    }
  }

  static std::atomic<BlockWriter>& BlockWriterSlot() {
    static std::atomic<BlockWriter> writer{nullptr};
    return writer;
  }

  mutable std::vector<uint32_t> m_storage;
  Block m_blocks[kBlocks];
  std::atomic<float> m_frameRate{8.0f};
  std::atomic<uint32_t> m_colourConversion{0};
  std::atomic<bool> m_dscRowSampled{false};
  int16_t m_soundSpeed = 1540;
  float m_maxFrameRate = kNoFrameRateLimit;
  int32_t m_scanMode = 0, m_compound = 0, m_cEnsemble = 0, m_dPeriod = 0, m_nullBeforeD = 0;
  float m_bDepth = 0, m_cDepth = 0, m_pwGate = 0;
  ScanSetup m_setup;
};

inline HFeRegImage& GetFeRegImage() {
  static HFeRegImage image;
  return image;
}
