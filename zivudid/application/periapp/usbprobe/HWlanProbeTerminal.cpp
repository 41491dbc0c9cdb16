/*
 * Ties mails, the probe link and the imaging together for a probe that speaks the packet protocol.
 * Received bytes raise an interrupt whose mail drains queue A into the base parser, which calls
 * back into OnProbeValue and OnButton. Outgoing values, reads and raw blocks go through the base's
 * SendParam and leave by Transmit, which picks the route by link type. Replies are awaited with
 * the caller blocked, in WaitForReply on queue B or in ReceiveReply. The buffers m_parse, m_block
 * and m_readReply are reused from call to call, so their contents last only until the next
 * operation that fills them.
 */
#include "zivudid/application/periapp/usbprobe/HWlanProbeTerminal.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HWlanProbeKeys.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {
// The wireless probe's panel manager (an object above this library).
constexpr int32_t UiManager() { return 931; }
// Mail 117 sets a probe parameter as 660 does.
constexpr int32_t SetOtherMail() { return 117; }
// Downloads receive each chunk into m_block (1440 bytes), so this must stay at or below that size.
constexpr int32_t kBlockChunk = 1400;
constexpr char kConfirmed[] = "recv success";

int32_t LinkType() { return HProbeLink::GetInstance().GetLinkType(); }
// Shared by the static methods and the terminal, and replaced as a whole by SetImagingHooks. A
// member may be null, so each use tests it first; without colourAsPower the colour flow counts as
// not being power.
HWlanImagingHooks g_hooks;
bool ColourAsPower() { return g_hooks.colourAsPower && g_hooks.colourAsPower(); }
// The probe's colour and power keys, and the items of the panel's.
constexpr uint8_t kProbeColourKey = 78, kProbePowerKey = 80;
constexpr int32_t kColourItem = 53275, kPowerItem = 53281;
// The keys the probe keeps itself: its key table and the unclaimed knob.
bool HandledByProbe(int32_t item) { return IsProbeKeyItem(item) || item == KNOB_UNCLAIMED_ITEM; }
constexpr uint8_t kPresetCode = 86;
// A block transfer's outcome is told only by a box: its text is its caption.
void TellOutcome(const char* text) {
  const char* shown = Translate(text);
  ShowMessageBoxUi(shown, shown);
}
}  // namespace

std::string HWlanProbeTerminal::HostAddressText() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends a name that fills
  // the rest.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the look-up from listing the same address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
  std::string text = std::string(name) + ":";
  for (addrinfo* a = found; a; a = a->ai_next) {
    char dotted[INET_ADDRSTRLEN] = {};
    // The cast holds because the hints restrict the results to AF_INET.
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted)) text += std::string(dotted) + ";";
  }
  ::freeaddrinfo(found);
  return text;
}

void HWlanProbeTerminal::SetImagingHooks(const HWlanImagingHooks& hooks) { g_hooks = hooks; }

bool HWlanProbeTerminal::ModeKeyAllowed(int32_t item) {
  if (!g_bModeC.load()) return true;
  if (item == kColourItem) return ColourAsPower();
  if (item == kPowerItem) return !ColourAsPower();
  return true;
}


void HWlanProbeTerminal::FillPresetBlock(const ExamProbeImgParam& preset, uint8_t block[kWlanPresetBlockBytes]) {
  // The record as its bytes lie: the two ids little-endian, then the two
  // records.
  uint8_t bytes[sizeof(ExamProbeImgParam)] = {};
  // The ids become unsigned before they are split, so the default -1 is written as the bytes 0xFF
  // 0xFF and the order does not depend on the host.
  const auto exam = static_cast<uint16_t>(preset.examMode), probe = static_cast<uint16_t>(preset.probeId);
  bytes[0] = static_cast<uint8_t>(exam), bytes[1] = static_cast<uint8_t>(exam >> 8);
  bytes[2] = static_cast<uint8_t>(probe), bytes[3] = static_cast<uint8_t>(probe >> 8);
  std::memcpy(bytes + 4, preset.examValues, sizeof preset.examValues);
  // The second record starts at 4 + 888 = 892 and ends at 892 + 2512 = 3404, the full record size.
  // The span offsets below count from this layout.
  std::memcpy(bytes + 4 + sizeof preset.examValues, preset.probeValues, sizeof preset.probeValues);
  for (const ImgPresetTerminalSpan& s : kImgPresetTerminalSpans) std::memcpy(block + s.block, bytes + s.record, s.bytes);
}

int32_t HWlanProbeTerminal::ConnectedProbeId() {
  // The zeroed record makes the answer 0, "none known", when no hook is installed.
  int32_t record[4] = {};
  if (g_hooks.queryConnectedProbe) g_hooks.queryConnectedProbe(record);
  return record[0];
}

HWlanProbeTerminal::HWlanProbeTerminal() : HWlanProbeObject(nullptr, WIRELESS_PROBE_ID, 1) {
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(SetOtherMail(), ANY_SENDER);
  // The line gets its handler before the link is given the callback that raises it. The callback
  // only raises the interrupt; parsing happens later, when OnMail takes MAIL_PROBE_RECEIVED.
  InstallInterrupt(WLAN_PROBE_LINE, 0, WIRELESS_PROBE_ID, MAIL_PROBE_RECEIVED, 0, 0);
  HWlanProbeLink::GetInstance().SetInterrupt([] { RaiseInterrupt(WLAN_PROBE_LINE); });
}

HWlanProbeTerminal::~HWlanProbeTerminal() {
  // The line stays: the PC panel's key hardware shares it.
  HWlanProbeLink::GetInstance().SetInterrupt(nullptr);
  UnsubscribeMail(SetOtherMail(), ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HWlanProbeTerminal::KeepAlive() {
  const int64_t now = HOperationSystem::GetMonotonicClock().NowMs();
  // Idle ticks arrive at their own pace; this thins them out. With the last send at 10000, a tick
  // at 13000 still returns and one at 13001 goes on.
  if (now - m_lastKeepAlive <= kWlanKeepAliveMs) return;
  const int32_t link = LinkType();
  // The imaging system is asked only on link types 4 and 5; on the others the keep-alive goes out
  // whether or not imaging is halted.
  const bool halted = (link == 4 || link == 5) && SendMail(IMAGING_SYSTEM_ID, WlanIsHaltedMail(), 0, 0) != 0;
  if (!halted) {
    const uint8_t zero = 0;
    SendParam(WLAN_SEND_VALUE, 3, &zero, nullptr, -1);
  }
  // Set even when nothing was sent, so a halted system is asked again only after another full
  // interval.
  m_lastKeepAlive = now;
}

void HWlanProbeTerminal::OnMail(HMessage& record) {
  // Only the low 16 bits of the parameter select the code. The branches below still tell codes
  // above 0xFF apart, because those are not protocol codes.
  const uint16_t code = static_cast<uint16_t>(record.param);
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      KeepAlive();
      return;
    case MAIL_PROBE_RECEIVED: {
      const size_t n = HWlanProbeLink::GetInstance().DrainQueueA(m_parse, sizeof m_parse);
      if (n) ParsePackets(m_parse, n);
      return;
    }
    case MAIL_PROBE_PARAMETER:
    case SetOtherMail():
      // Code 1 is only remembered here and handed back by the read of code 1; nothing goes to the
      // probe.
      if (code == 1) {
        m_probeCode = static_cast<uint8_t>(record.data);
      } else if (code == 163) {
        record.result = UploadFile("C:\\Corbanite\\app\\exe\\h264data.bin", "h264data.bin") ? 1 : 0;
        TellOutcome(record.result ? "Upload successful" : "Upload failed");
      } else if (code == 164) {
        record.result = DownloadFile("h264data.bin", "C:\\Corbanite\\app\\exe\\h264data1.bin") ? 1 : 0;
        TellOutcome(record.result ? "Download successful" : "Download failed");
      } else if (code == kPresetCode) {
        if (!record.data) return;
        FillPresetBlock(*reinterpret_cast<const ExamProbeImgParam*>(record.data), m_presetBlock);
        SendParam(WLAN_SEND_VALUE, kPresetCode, m_presetBlock, nullptr, -1);
      } else if (code == WLAN_PROBE_KEY_CODE) {
        const auto* key = reinterpret_cast<const HProbeKeyRecord*>(record.data);
        if (!key) return;
        if (!HandledByProbe(key->itemId)) {
          // A step of a function the probe does not keep (a parameter row's):
          // the function item takes it as it takes the panel's.
          PostUiInput2(key->itemId, key->action, key->value);
          return;
        }
        // A mode key that the present colour state rules out is dropped without a result to the
        // sender.
        if (ModeKeyAllowed(key->itemId))
          SendParam(record.mailId, WLAN_PROBE_KEY_CODE, reinterpret_cast<const uint8_t*>(key), nullptr, -1);
      } else if (code <= 0xFF) {
        SendParam(record.mailId, static_cast<uint8_t>(code), reinterpret_cast<const uint8_t*>(record.data), nullptr, -1);
      }
      return;
    case MAIL_PROBE_READ: {
      auto* out = reinterpret_cast<uint8_t*>(record.data);
      // Codes 1, 99, 192 and 200 are answered from values the object holds, without traffic on the
      // link. The caller's buffer must have room for 1, 1, 4 and 4 bytes.
      switch (code) {
        case 1:
          if (out) out[0] = m_probeCode;
          return;
        case 99:
          if (out) out[0] = m_alias;
          return;
        case 192:
          if (out) std::memcpy(out, &m_temperature, 4);
          return;
        case 200:
          if (out) {
            out[0] = static_cast<uint8_t>(m_twoHeads), out[1] = static_cast<uint8_t>(m_head1);
            out[2] = static_cast<uint8_t>(m_head2), out[3] = static_cast<uint8_t>(m_activeHead);
          }
          return;
        default:
          if (code > 0xFF) return;
          // Only the first four bytes are cleared, so bytes beyond the reply's length may be left
          // from an earlier read.
          std::memset(m_readReply, 0, 4);
          SendParam(WLAN_SEND_READ, static_cast<uint8_t>(code), out, m_readReply, -1);
          // The result is the address of a member buffer, set even when no reply came. The caller
          // must use it before the next read overwrites it.
          record.result = reinterpret_cast<intptr_t>(m_readReply);
          return;
      }
    }
    default:
      HWlanProbeObject::OnMail(record);
  }
}

int32_t HWlanProbeTerminal::Transmit(const uint8_t* packet, int32_t length) {
  // Six bytes is the smallest packet: marker, code, type, two length bytes and the end marker with
  // no payload.
  if (!packet || length < 6) return 0;
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  switch (LinkType()) {
    case 2:
    case 5:
      return link.SendCommandPacket(packet, length, false) ? length : 0;
    case 0:
      // Only the answer to the host-address question, without its start
      // marker, to the host that asked.
      return packet[1] == 103 && link.SendCommandPacket(packet + 1, length - 1, true) ? length : 0;
    case 3:
      return HUsbProbeMng::Instance() ? HUsbProbeMng::Instance()->SendCommand(packet, length) : 0;
    case 4: {
      // This link takes fixed 8-byte commands instead of packets, so only value packets of five
      // codes with at most one payload byte can be converted. Code 2 with N = 1 and the text "10"
      // (low nibble first) becomes 2, 1, 0, 0, 2, 0, 1, 0.
      const uint8_t code = packet[1];
      const int32_t n = packet[3] | packet[4] << 8;
      const bool known = code == 2 || code == 3 || code == 130 || code == 152 || code == 169;
      if (packet[2] != 0 || n > 1 || !known || !HUsbProbeMng::Instance()) return 0;
      uint8_t value = 0;
      if (n == 1 && !DecodeHex(packet + 5, 1, &value)) return 0;
      const uint8_t command[8] = {code, value, 0, 0, code, 0, packet[3], packet[4]};
      return HUsbProbeMng::Instance()->SendCommand(command, sizeof command);
    }
    default:
      return 0;
  }
}

int32_t HWlanProbeTerminal::WaitForReply(const uint8_t* header, uint8_t* reply, int32_t length) {
  if (!reply || length <= 0) return 0;
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  // Sleeps only when the queue was empty, so a silent link costs about 200 x 10 ms = 2 seconds,
  // while rounds that bring other bytes use up the count faster. Each drained run is searched on
  // its own and then dropped.
  for (int32_t round = 0; round < 200; ++round) {
    const size_t n = link.DrainQueueB(m_parse, sizeof m_parse);
    if (n) {
      // The capacity is that of m_readReply whatever buffer is passed, so reply must have room for
      // 2048 bytes; length is only tested for being positive.
      const int32_t got = ExtractReply(header, m_parse, n, reply, sizeof m_readReply);
      if (got > 0) return got;
    } else {
      HOperationSystem::GetMonotonicClock().SleepMs(10);
    }
  }
  return 0;
}

int32_t HWlanProbeTerminal::ReceiveReply(uint8_t* reply) {
  // The limit is the size of m_block, so the buffer passed in must hold 1440 bytes.
  return HWlanProbeLink::GetInstance().ReceiveData(reply, sizeof m_block, 2000);
}

namespace {
// The imaging parameters the probe's reports set directly: object, mail.
struct ReportTarget {
  int32_t object, mail;
};
// The two M-line targets are the same object and differ only in the mail.
constexpr ReportTarget kColourLines{3611, 24375}, kColourPoints{3645, 24410}, kMLineOther{3684, 24366},
    kGateSize{3589, 24372}, kGatePos{3588, 24371}, kMLine{3684, 24370};
constexpr uint16_t kOpSet = 4;

uint32_t Le32(const std::vector<uint8_t>& p) {
  // The payload must hold at least four bytes. The top byte is widened to unsigned before its
  // shift, since 0x80 or more would not fit in a signed int.
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

uint32_t HWlanProbeTerminal::ColourPointsFromProbe(uint32_t v) {
  // The halves are scaled apart so that neither carries into the other: a high half of 70 gives
  // 80, a low half of 10 gives 11.43, cut to 11.
  const float high = std::trunc(static_cast<float>(v >> 16) * 8.0f / 7.0f);
  const float low = std::trunc(static_cast<float>(v & 0xFFFF) * 8.0f / 7.0f);
  return static_cast<uint32_t>(high) << 16 | (static_cast<uint32_t>(low) & 0xFFFF);
}

void HWlanProbeTerminal::OnProbeValue(uint8_t code, const std::vector<uint8_t>& payload) {
  // Each value the probe sets is one change of the imaging, which the
  // front end knows came from the probe (and so does not echo it back).
  auto set = [this](const ReportTarget& t, intptr_t value) {
    HChangeBatchScope batch;
    if (g_hooks.fromProbe) g_hooks.fromProbe(true);
    SendMailPackParam(t.object, t.mail, 0, kOpSet, value);
    if (g_hooks.fromProbe) g_hooks.fromProbe(false);
  };
  // Must outlive the calls below, as the two gate cases pass its address instead of its value.
  uint32_t word = Le32(payload);
  switch (code) {
    case 35:
      set(kColourLines, static_cast<intptr_t>(word));
      return;
    case 36:
      set(kColourPoints, static_cast<intptr_t>(ColourPointsFromProbe(word)));
      return;
    case 52:
      set(kMLineOther, payload[0] * 16);
      return;
    case 70:
      // The gate's value travels by address: a copy of the payload's word.
      set(kGateSize, reinterpret_cast<intptr_t>(&word));
      return;
    case 71:
      set(kGatePos, reinterpret_cast<intptr_t>(&word));
      return;
    case 72:
      set(kMLine, payload[0] * 16);
      return;
    case 2:
      // A report of 0 is answered with parameter 83 and still goes on to the base handler; a
      // report of 1 ends here when the imaging system answers exactly 1 to the halted question.
      if (payload[0] == 0) SendParam(WLAN_SEND_VALUE, 83, payload.data(), nullptr, -1);
      else if (payload[0] == 1 && SendMail(IMAGING_SYSTEM_ID, WlanIsHaltedMail(), 0, 0) == 1) return;
      break;
    case kProbeColourKey:
      // The same rule as ModeKeyAllowed, applied to keys coming from the probe: with colour on,
      // only the key matching the present colour flow gets through.
      if (g_bModeC.load() && !ColourAsPower()) return;
      break;
    case kProbePowerKey:
      if (g_bModeC.load() && ColourAsPower()) return;
      break;
    case 104:
      return;
    case 103: {
      const std::string text = HostAddressText();
      SendParam(WLAN_SEND_VALUE, 103, reinterpret_cast<const uint8_t*>(text.data()), nullptr, static_cast<int32_t>(text.size()));
      return;
    }
    default:
      break;
  }
  HWlanProbeObject::OnProbeValue(code, payload);
}

void HWlanProbeTerminal::OnButton(int32_t group, int32_t action) {
  const int32_t link = LinkType();
  auto ui = [this](int32_t mail) { SendMail(UiManager(), mail, 1, 0); };
  // Button and action make one number, so 63 is button 6 with action 3. As actions stay within
  // 1-4, no two pairs meet.
  switch (group * 10 + action) {
    case 11:
      if (link == 4 || link == 5) PostUiInput(WlanFreezeKey(), UI_CLICK, 0);
      return;
    case 21:
      if (link == 4) ui(23921);
      return;
    case 24:
      ui(23921);
      return;
    case 23:
      ui(23925);
      return;
    case 31:
      ui(23922);
      return;
    case 41:
      ui(23923);
      return;
    case 51:
      ui(23924);
      return;
    case 61:
      // The latch links the actions of button 6: 61 clears it, 63 sets it, and 64 sends 23920 only
      // while it is clear. So 61, 63, 64 sends 23925 but leaves out the 23920 at the end.
      m_buttonLatch = 0;
      if (link == 4) ui(23920);
      return;
    case 64:
      if (SendMail(IMAGING_SYSTEM_ID, WlanIsHaltedMail(), 0, 0) != 0) PostUiInput(49163, UI_CLICK, 0);
      else if (!m_buttonLatch) ui(23920);
      return;
    case 63:
      m_buttonLatch = 1;
      ui(23925);
      return;
    default:
      return;
  }
}

bool HWlanProbeTerminal::SendBlock(uint8_t code, const uint8_t* data, int32_t length) {
  std::memset(m_block, 0, sizeof m_block);
  const int32_t n = SendParam(WLAN_SEND_RAW, code, data, m_block, length);
  // Both the length, 12 without the terminator, and the text must match; a longer reply that
  // merely starts with the text counts as a failure.
  return n == static_cast<int32_t>(sizeof kConfirmed - 1) && std::memcmp(m_block, kConfirmed, sizeof kConfirmed - 1) == 0;
}

bool HWlanProbeTerminal::UploadFile(const std::string& systemPath, const std::string& name) {
  HFile file;
  if (!file.Open(systemPath.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  // The probe takes a 32-bit size; a file past that is not one it can hold.
  if (size < 0 || size > 0x7FFFFFFF) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size && file.Read(bytes.data(), static_cast<int32_t>(size)) != size) return false;
  file.Close();
  HWlanProbeLink::GetInstance().FlushDataSocket();
  if (!SendBlock(163, reinterpret_cast<const uint8_t*>(name.data()), static_cast<int32_t>(name.size()))) return false;
  const uint8_t length[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                             static_cast<uint8_t>(size >> 24)};
  if (!SendBlock(134, length, 4)) return false;
  // Rounds up: 3000 bytes make 3 chunks, the last of 200, and 2800 make 2, the last a full 1400
  // because the remainder is 0. An empty file makes none, so only its name and size are sent.
  const int64_t chunks = (size + kBlockChunk - 1) / kBlockChunk;
  for (int64_t c = 0; c < chunks; ++c) {
    const bool last = c == chunks - 1;
    const int32_t n = last ? static_cast<int32_t>(size % kBlockChunk ? size % kBlockChunk : kBlockChunk) : kBlockChunk;
    if (!SendBlock(last ? 133 : 132, bytes.data() + c * kBlockChunk, n)) return false;
  }
  return true;
}

namespace {
// A name the probe may give or be asked for: letters, digits, '.', '_' and
// '-', not starting with '.', so never a path or a way out of one.
bool PlainBaseName(const std::string& name) {
  // Emptiness is tested first, as name[0] is read in the same condition.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

bool HWlanProbeTerminal::DownloadFile(const std::string& remote, const std::string& systemPath) {
  if (!PlainBaseName(remote)) return false;
  HWlanProbeLink::GetInstance().FlushDataSocket();
  if (!SendBlock(164, reinterpret_cast<const uint8_t*>(remote.data()), static_cast<int32_t>(remote.size()))) return false;
  const uint8_t zero[4] = {};
  std::memset(m_block, 0, sizeof m_block);
  if (SendParam(WLAN_SEND_RAW, 167, zero, m_block, 4) < 4) return false;
  // Taken out of m_block now, because the chunk loop clears and refills that buffer.
  const uint32_t size = static_cast<uint32_t>(m_block[0] | m_block[1] << 8 | m_block[2] << 16) | static_cast<uint32_t>(m_block[3]) << 24;
  // Nothing to take, or more than a probe's file can be: no local file.
  if (size == 0 || size > kWlanDownloadLimit) return false;
  HSafeFile file;
  if (!file.Open(systemPath.c_str())) return false;
  const uint32_t chunks = (size + kBlockChunk - 1) / kBlockChunk;
  for (uint32_t c = 0; c < chunks; ++c) {
    const bool last = c == chunks - 1;
    const uint32_t want = last ? (size % kBlockChunk ? size % kBlockChunk : kBlockChunk) : kBlockChunk;
    // Two bytes are enough since want never exceeds 1400, which is sent as 0x78, 0x05, 0, 0.
    const uint8_t asked[4] = {static_cast<uint8_t>(want), static_cast<uint8_t>(want >> 8), 0, 0};
    std::memset(m_block, 0, sizeof m_block);
    // The length is compared before anything is written, so a short or failed reply never reaches
    // the file; the first bad chunk discards all that was written so far.
    if (SendParam(WLAN_SEND_RAW, last ? 166 : 165, asked, m_block, 4) != static_cast<int32_t>(want) ||
        !file.WriteAll(m_block, want)) {
      file.Discard();
      return false;
    }
  }
  return file.Commit();
}
