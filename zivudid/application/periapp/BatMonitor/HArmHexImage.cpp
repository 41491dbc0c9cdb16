/*
 * Turns the text of a firmware file into checked records and takes them through the boot loader,
 * where each frame sent is followed by a wait for one answer byte. UpdateFromText parses first,
 * then enters update mode, shakes hands, erases, sends the records in file order and starts the
 * program. The link is an interface, so the same sequence runs over the real power channel or
 * against a simulated loader in memory. m_finished ties the update to the power switch: it is
 * false while an update runs, and the listener reads it by reference.
 */
#include "zivudid/application/periapp/BatMonitor/HArmHexImage.h"

#include <algorithm>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

// The handshake compares the whole text, so the blanks and the closing line feed and carriage
// return, in that order, count as much as the letters.
const char kArmLoaderIdentity[] = "ADuC7020   -62 I31    \n\r";

namespace {

constexpr const char* kParseError = "HArmBoardUpdate::parase file error";
constexpr const char* kCommandError = "HArmBoardUpdate::command error";
// Count, command and four address bytes share the frame's one count byte.
constexpr size_t kMaxRecordData = 255 - 5;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Fail(std::string& error, const char* text) {
  error = text;
  return false;
}

}  // namespace

// After a false return the image may already hold a page count and some of the records, so it may
// be used only after true.
bool ReadArmHex(const std::string& text, HArmHexImage& image, std::string& error) {
  image = HArmHexImage();
  image.fileLength = text.size();
  if (text.empty()) return Fail(error, "HArmBoardUpdate::file length error");
  // With one ':' per line, the colons of the unsent first line and of the end record stand for the
  // handshake and erase steps: 10 records to send make 12 colons and 12 steps.
  image.colons = static_cast<int32_t>(std::count(text.begin(), text.end(), ':'));
  // The page count comes from the length of the text, not from the decoded bytes: 3000 characters
  // give 3000 / 1024 + 1 = 3 pages.
  const size_t pages = text.size() / 1024 + 1;
  // An image the erase cannot cover is refused before the board hears of it.
  if (pages > static_cast<size_t>(kArmMaxPages)) return Fail(error, "HArmBoardUpdate::ArmErase failed");
  image.pages = static_cast<uint8_t>(pages);
  // The first line is the loader's own (the flash's base) and never sent:
  // the records start after the second line's ':'.
  size_t at = text.find_first_of("\r\n");
  if (at == std::string::npos) return Fail(error, kParseError);
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == ':')) ++at;
  for (;;) {
    std::vector<uint8_t> bytes;
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
      const int hi = HexValue(text[at]);
      // A digit without a partner, at the end of the text or before a line break, gives -1 here
      // and the file is refused.
      const int lo = at + 1 < text.size() ? HexValue(text[at + 1]) : -1;
      if (hi < 0 || lo < 0) return Fail(error, kParseError);
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      at += 2;
    }
    // count, address (2), type, data, checksum: the count must be the
    // data's and the bytes must sum to 0.
    if (bytes.size() < 5 || bytes[0] + 5u != bytes.size()) return Fail(error, kParseError);
    // The sum is kept to eight bits, so the right checksum brings it to 0: 03 00 10 00 01 02 03
    // adds up to 0x19, and a checksum of E7 completes it to 0x100.
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) return Fail(error, kParseError);
    HArmHexRecord record;
    record.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    record.type = bytes[3];
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    // Reading ends at a type 1 record whose checksum is 0xFF, and text behind it is not looked at.
    // A type 1 record with another checksum falls through to the command error.
    if (record.type == ARM_HEX_END && bytes.back() == 0xFF) return true;
    if (record.type != ARM_HEX_DATA && record.type != ARM_HEX_VERIFY) return Fail(error, kCommandError);
    // The sum is wider than the 16-bit address and does not wrap: 16 bytes at 0xF7F0 end exactly
    // at 0xF800 and pass, the same 16 at 0xF7F1 are refused.
    if (record.data.size() > kMaxRecordData || record.address + record.data.size() > kArmFlashBytes)
      return Fail(error, kParseError);
    image.records.push_back(std::move(record));
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == ':')) ++at;
    // The file ended without its end record.
    if (at >= text.size()) return Fail(error, kParseError);
  }
}

// The count must not exceed 250, because 5 + count is cut to one byte, and it must be 0 when data
// is null. The run frame 07 0E 05 52 00 00 00 01 sums to 0x58 from its count byte on, so its last
// byte is A8.
std::vector<uint8_t> ArmLoaderFrame(char command, uint32_t address, const uint8_t* data, size_t count) {
  std::vector<uint8_t> frame = {0x07, 0x0E, static_cast<uint8_t>(5 + count), static_cast<uint8_t>(command),
                                static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                                static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
  if (data) frame.insert(frame.end(), data, data + count);
  uint8_t sum = 0;
  for (size_t i = 2; i < frame.size(); ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  frame.push_back(static_cast<uint8_t>(-sum));
  return frame;
}

uint8_t HSimArmLoader::Take(const std::vector<uint8_t>& frame) {
  ++m_frames;
  // The 4 is the two lead bytes, the count byte itself and the checksum, none of which the count
  // covers. With the smallest count of 5 the shortest frame has 9 bytes.
  if (frame.size() < 9 || frame[0] != 0x07 || frame[1] != 0x0E || frame[2] < 5 || frame.size() != frame[2] + 4u)
    return ARM_LOADER_NAK;
  uint8_t sum = 0;
  for (size_t i = 2; i < frame.size(); ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  if (sum != 0) return ARM_LOADER_NAK;
  const uint32_t address = uint32_t{frame[4]} << 24 | uint32_t{frame[5]} << 16 | uint32_t{frame[6]} << 8 | frame[7];
  const uint8_t* data = frame.data() + 8;
  const size_t count = frame[2] - 5u;
  switch (frame[3]) {
    case 'E':
      if (count != 1) return ARM_LOADER_NAK;
      std::fill(m_flash.begin(), m_flash.end(), 0xFF);
      m_erased = true;
      ++m_erases;
      return ARM_LOADER_ACK;
    case 'W':
      if (!m_erased || address + count > m_flash.size()) return ARM_LOADER_NAK;
      // Flash bits only clear: a write over written bytes is refused.
      for (size_t i = 0; i < count; ++i)
        if (m_flash[address + i] != 0xFF) return ARM_LOADER_NAK;
      // All target bytes were tested before this copy, so a refused write leaves the flash
      // unchanged.
      std::copy(data, data + count, m_flash.begin() + address);
      return ARM_LOADER_ACK;
    case 'V':
      if (address + count > m_flash.size() || !std::equal(data, data + count, m_flash.begin() + address))
        return ARM_LOADER_NAK;
      return ARM_LOADER_ACK;
    case 'R':
      m_running = count == 0 && address == 1;
      return m_running ? ARM_LOADER_ACK : ARM_LOADER_NAK;
    default:
      return ARM_LOADER_NAK;
  }
}

bool HSimArmLoaderLink::Send(const std::vector<uint8_t>& bytes) {
  if (!inMode) return false;
  sent.push_back(bytes);
  if (bytes.size() == 1 && bytes[0] == 0x08) {
    m_identityDue = true;
    return true;
  }
  // The frame takes effect in the loader before Misses() decides whether its answer is held back.
  // The single byte 0x08 does not use up a miss.
  const uint8_t answer = m_loader.Take(bytes);
  if (!m_loader.Misses()) m_answers.push_back(answer);
  return true;
}

bool HSimArmLoaderLink::WaitIdentity(std::string& text, int32_t) {
  if (!m_identityDue) return false;
  m_identityDue = false;
  text = identity;
  return true;
}

// Answers leave in the order of their frames. An empty queue returns false at once, which stands
// for a time-out.
bool HSimArmLoaderLink::WaitByte(uint8_t& byte, int32_t) {
  if (m_answers.empty()) return false;
  byte = m_answers.front();
  m_answers.erase(m_answers.begin());
  return true;
}

namespace {
constexpr int32_t kLoaderSettleMs = 500;
constexpr uint32_t kLoaderBaud = 57600;
constexpr uint32_t kLinkBaud = 115200;
}  // namespace

bool HPowerChannelArmLink::Enter() {
  if (!HMultiFunDev::Instance().StartArmUpdate()) return false;
  HOperationSystem::GetMonotonicClock().SleepMs(kLoaderSettleMs);
  return HKT30MonitorCtr::Instance().SetChannelSpeed(kLoaderBaud);
}

bool HPowerChannelArmLink::Leave() {
  const bool stopped = HMultiFunDev::Instance().StopArmUpdate();
  // The speed goes back even when the mode did not stop, and the returned value speaks for the
  // mode alone.
  HKT30MonitorCtr::Instance().SetChannelSpeed(kLinkBaud);
  return stopped;
}

bool HPowerChannelArmLink::Send(const std::vector<uint8_t>& bytes) {
  HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
  if (!ctr.IsPortOpen()) return false;
  ctr.SendRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  return true;
}

bool HPowerChannelArmLink::WaitIdentity(std::string& text, int32_t timeoutMs) {
  std::vector<uint8_t> answer;
  if (!HKT30MonitorCtr::Instance().WaitFor(PB_IDENTITY, answer, timeoutMs * 1000)) return false;
  text.assign(answer.begin(), answer.end());
  return true;
}

bool HPowerChannelArmLink::WaitByte(uint8_t& byte, int32_t timeoutMs) {
  std::vector<uint8_t> answer;
  if (!HKT30MonitorCtr::Instance().WaitFor(PB_ACK, answer, timeoutMs * 1000) || answer.empty()) return false;
  byte = answer[0];
  return true;
}

namespace {
constexpr int32_t kIdentityWaitMs = 20000;
constexpr int32_t kAnswerWaitMs = 10000;
constexpr int32_t kEraseTries = 3;
}  // namespace

// Answers the power switch's query: not yet while the update runs; once it
// has ended the listener stops listening.
class HArmBoardUpdate::PowerListener : public HObject {
 public:
  explicit PowerListener(const bool& finished) : HObject(nullptr, AutoId{}), m_finished(finished) {
    SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  }
  ~PowerListener() override { Stop(); }
  void OnMail(HMessage& record) override {
    if (record.mailId != POWER_MAIL_OFF) return;
    if (!m_finished) {
      record.result = 1;
      return;
    }
    Stop();
  }

 private:
  void Stop() {
    if (m_listening) UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
    m_listening = false;
  }
  const bool& m_finished;
  bool m_listening = true;
};

HArmBoardUpdate::HArmBoardUpdate(HArmLoaderLink& link)
    : m_link(link), m_listener(std::make_unique<PowerListener>(m_finished)) {}

// Defined here because the unique_ptr needs the complete PowerListener to delete it, and the
// header only declares that class.
HArmBoardUpdate::~HArmBoardUpdate() = default;

void HArmBoardUpdate::Step() {
  HObject sender;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
}

// The text of the failed step is kept, as the result of Leave() is not looked at. m_finished is
// set last, so a power-off request during the clean-up is still answered with "not yet".
bool HArmBoardUpdate::Fail(const char* text) {
  m_failure = text;
  PowerTrace("%s", text);
  m_link.Leave();
  if (m_loaded) {
    HObject sender;
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  }
  m_finished = true;
  return false;
}

bool HArmBoardUpdate::SendAndAck(const std::vector<uint8_t>& frame) {
  uint8_t answer = 0;
  // A failed send, a time-out and a refusal all come out as false; after a failed send there is no
  // wait.
  return m_link.Send(frame) && m_link.WaitByte(answer, kAnswerWaitMs) && answer == ARM_LOADER_ACK;
}

bool HArmBoardUpdate::UpdateFromText(const std::string& text) {
  m_finished = false;
  m_loaded = false;
  m_failure.clear();
  // The whole file is checked before the board leaves its normal work.
  HArmHexImage image;
  std::string error;
  if (!ReadArmHex(text, image, error)) {
    m_failure = error;
    PowerTrace("%s", error.c_str());
    m_finished = true;
    return false;
  }
  HObject sender;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, image.colons + 1);
  m_loaded = true;
  if (!m_link.Enter()) {
    m_failure = "HArmBoardUpdate::IoCtlArmStartUpdate failed";
    PowerTrace("%s", m_failure.c_str());
    sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
    m_finished = true;
    return false;
  }
  std::string identity;
  if (!m_link.Send({0x08}) || !m_link.WaitIdentity(identity, kIdentityWaitMs) || identity != kArmLoaderIdentity)
    return Fail("HArmBoardUpdate::shake hand failed");
  Step();
  const std::vector<uint8_t> erase = ArmLoaderFrame('E', 0, &image.pages, 1);
  bool erased = false;
  // Each try can wait 10 seconds for its answer, so a silent loader can hold the caller for 30
  // seconds here. The records below get one try each.
  for (int32_t attempt = 0; attempt < kEraseTries && !erased; ++attempt) erased = SendAndAck(erase);
  if (!erased) {
    PowerTrace("ARM\xc9\xfd\xbc\xb6\xb2\xc1\xb3\xfd\xca\xa7\xb0\xdc");
    return Fail("HArmBoardUpdate::ArmErase failed");
  }
  Step();
  for (const HArmHexRecord& r : image.records) {
    const char command = r.type == ARM_HEX_VERIFY ? 'V' : 'W';
    if (!SendAndAck(ArmLoaderFrame(command, r.address, r.data.data(), r.data.size())))
      return Fail("HArmBoardUpdate::ArmWrite failed");
    Step();
  }
  if (!SendAndAck(ArmLoaderFrame('R', 1, nullptr, 0))) return Fail("HArmBoardUpdate::ArmRun failed");
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  m_finished = true;
  // A false from here comes after the image was written and started; it says only that the update
  // mode did not stop.
  if (!m_link.Leave()) {
    m_failure = "HArmBoardUpdate::IoCtlArmStopUpdate failed";
    PowerTrace("%s", m_failure.c_str());
    return false;
  }
  return true;
}
