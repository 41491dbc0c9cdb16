/*
 * Translates between a probe's framed byte packets and the application's values, mails and input
 * events. Incoming bytes go from ParsePackets through ParseParamPacket and DispatchValue to
 * OnProbeValue, which keeps some values in members, turns others into mails or button events and
 * leaves the rest to ForwardProbeValue. Outgoing requests start in SendParam, which frames them,
 * hands them to Transmit and, for reads, waits for the answer; ExtractReply picks such an answer
 * out of received bytes. The table kParams gates both directions: a code without a row is neither
 * parsed nor sent. The probe code learned from identity reports is shared state, since
 * IdentifyProbe and the temperature conversion depend on it.
 */
#include "zivudid/application/periapp/usbprobe/HWlanProbeObject.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "src/kernel/HPowerIds.h"

namespace {
// The protocol's parameters: code, default payload bytes, the function item
// a value report drives (0: none), by code.
const HWlanParamRow kParams[] = {
    {1, 1, 0},
    {2, 1, 53256},
    {3, 1, 0},
    {4, 1, 53282},
    {5, 8, 53507},
    {6, 1, 53285},
    {7, 1, 53267},
    {8, 1, 53298},
    {9, 1, 53502},
    {10, 1, 53291},
    {11, 1, 53296},
    {12, 1, 53265},
    {13, 1, 53377},
    {14, 1, 53492},
    {15, 1, 53268},
    {16, 1, 53301},
    {17, 1, 53306},
    {18, 1, 53317},
    {19, 1, 53318},
    {20, 1, 53303},
    {21, 1, 53285},
    {22, 1, 53267},
    {23, 1, 53298},
    {24, 1, 53502},
    {25, 1, 53284},
    {26, 1, 53467},
    {27, 1, 53345},
    {28, 1, 53483},
    {29, 1, 53263},
    {30, 1, 53491},
    {31, 1, 53340},
    {32, 1, 53342},
    {33, 1, 53365},
    {34, 1, 53264},
    {35, 4, 0},
    {36, 4, 0},
    {37, 1, 53283},
    {38, 1, 0},
    {39, 1, 53346},
    {40, 1, 53487},
    {41, 1, 0},
    {42, 1, 0},
    {43, 1, 53370},
    {44, 1, 53324},
    {45, 1, 53288},
    {46, 1, 53361},
    {47, 1, 53357},
    {48, 1, 53362},
    {49, 1, 53373},
    {50, 1, 53359},
    {51, 1, 53363},
    {52, 1, 0},
    {53, 1, 53489},
    {54, 1, 53770},
    {55, 1, 53458},
    {56, 4, 53426},
    {57, 1, 53393},
    {58, 1, 53355},
    {59, 1, 53347},
    {60, 1, 53348},
    {61, 1, 53720},
    {62, 1, 53420},
    {63, 1, 53508},
    {64, 1, 53353},
    {65, 1, 53269},
    {66, 1, 53484},
    {67, 1, 53465},
    {68, 1, 53286},
    {69, 1, 53495},
    {70, 4, 53482},
    {71, 4, 0},
    {72, 1, 0},
    {73, 1, 53622},
    {74, 1, 53619},
    {75, 1, 53505},
    {76, 2, 0},
    {77, 1, 53280},
    {78, 1, 53275},
    {79, 1, 53270},
    {80, 1, 53281},
    {81, 1, 53279},
    {82, 1, 53251},
    {83, 1, 0},
    {84, 1, 0},
    {85, 1, 36924},
    {86, 288, 36924},
    {87, 12, 0},
    {88, 8, 0},
    {89, 1, 0},
    {90, 1, 0},
    {91, 1, 0},
    {92, 1, 0},
    {94, 16, 0},
    {95, 1, 0},
    {96, 1, 0},
    {101, 2, 0},
    {102, 1, 0},
    {103, 1, 0},
    {104, 4, 0},
    {105, 1, 53503},
    {106, 1, 53504},
    {128, 16, 0},
    {129, 16, 0},
    {130, 1, 0},
    {131, 5, 0},
    {132, 1, 0},
    {133, 1, 0},
    {134, 1, 0},
    {138, 4, 0},
    {141, 10, 0},
    {143, 1, 0},
    {144, 1, 0},
    {145, 10, 0},
    {146, 10, 0},
    {152, 1, 0},
    {153, 1, 0},
    {163, 1, 0},
    {164, 1, 0},
    {165, 1, 0},
    {166, 1, 0},
    {167, 1, 0},
    {169, 1, 0},
    {192, 2, 0},
    {193, 2, 0},
    {194, 2, 0},
    {195, 2, 0},
    {196, 2, 0},
    {197, 2, 0},
    {200, 4, 0}
};

// The probe's thermistor: (temperature in degrees C, resistance in kOhm),
// resistance falling.
const float kThermistor[][2] = {{-40, 195.652f}, {0, 27.219f},  {5, 22.021f},  {10, 17.926f}, {15, 14.674f},
                                {20, 12.081f},   {25, 10.0f},   {30, 8.315f},  {35, 6.948f},  {40, 5.834f},
                                {45, 4.917f},    {50, 4.161f},  {55, 3.535f},  {60, 3.014f},  {65, 2.586f},
                                {70, 2.228f},    {75, 1.925f},  {80, 1.669f},  {85, 1.452f},  {90, 1.268f},
                                {95, 1.11f},     {100, 0.974f}, {105, 0.858f}, {110, 0.758f}, {115, 0.672f},
                                {120, 0.596f},   {125, 0.531f}};

// Asked anew at each conversion, so the temperature and battery scales follow the link type in use
// at that moment.
bool WirelessOrVendorLink() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  return link == 4 || link == 5;
}

// Takes upper-case digits only, as EncodeHex writes them; lower-case letters give -1 like any
// other character.
int Nibble(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// The terminal flag selects the action code with which ForwardProbeValue posts values: 6 when it
// is set, 5 otherwise.
HWlanProbeObject::HWlanProbeObject(HObject* parent, int32_t id, int32_t terminal)
    : HObject(parent, id), m_valueBuffer(2048, 0), m_terminal(terminal) {}

HWlanProbeObject::~HWlanProbeObject() = default;

// The result points into the static table, so it stays valid and is not to be freed; an unknown
// code, such as 93, gives null.
const HWlanParamRow* HWlanProbeObject::FindParam(uint8_t code) {
  for (const HWlanParamRow& r : kParams)
    if (r.code == code) return &r;
  return nullptr;
}

// Item 0 has to be excluded first, because rows that drive nothing store 0 and would match it.
// Several codes may share one item, as 6 and 21 do with 53285.
bool HWlanProbeObject::IsWlanFunctionItem(int32_t item) {
  return item != 0 && std::any_of(std::begin(kParams), std::end(kParams), [&](const HWlanParamRow& r) { return r.item == item; });
}

// The low nibble goes first, the reverse of usual hex text: 0x4F becomes the characters F4. The
// text buffer must hold 2 * n bytes, and no terminator is added.
void HWlanProbeObject::EncodeHex(const uint8_t* bytes, size_t n, uint8_t* text) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i) {
    text[2 * i] = static_cast<uint8_t>(kDigits[bytes[i] & 15]);
    text[2 * i + 1] = static_cast<uint8_t>(kDigits[bytes[i] >> 4]);
  }
}

// Reads the low nibble first to match EncodeHex. It stops at the first bad character, so after
// false the bytes before it have already been written.
bool HWlanProbeObject::DecodeHex(const uint8_t* text, size_t n, uint8_t* bytes) {
  for (size_t i = 0; i < n; ++i) {
    const int low = Nibble(text[2 * i]), high = Nibble(text[2 * i + 1]);
    if (low < 0 || high < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// True when at least one packet was taken, even if others in the same bytes were rejected.
bool HWlanProbeObject::ParsePackets(const uint8_t* bytes, size_t count) {
  bool accepted = false;
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0xFE) continue;
    const size_t available = count - i - 1;
    // After a rejected packet the scan goes on with the very next byte, so a stray start marker
    // does not hide a packet behind it.
    if (!ParseParamPacket(bytes + i + 1, available)) continue;
    accepted = true;
    const size_t n = static_cast<size_t>(bytes[i + 3] | bytes[i + 4] << 8);
    // Moves to the end marker, and the loop's increment then steps past it. Two hex-coded bytes
    // make 4 characters, so i grows by 9 and then 1, the full 10 bytes of the packet.
    i += (bytes[i + 2] == 3 ? n : 2 * n) + 5;
  }
  return accepted;
}

// The header pointer is just behind the start marker: code, type, two length bytes with the low
// one first, payload, end marker.
bool HWlanProbeObject::ParseParamPacket(const uint8_t* header, size_t available) {
  // A packet is taken only when all of it arrived: code, type, length,
  // payload and end marker within what the link delivered.
  if (available < 4) return false;
  const uint8_t code = header[0], type = header[1];
  // The length counts decoded bytes, not characters. Type 3 carries them as they are, while the
  // other types need two characters for each.
  const size_t n = static_cast<size_t>(header[2] | header[3] << 8);
  if (!FindParam(code)) return false;
  const size_t text = type == 3 ? n : 2 * n;
  if (available < 4 + text + 1 || header[4 + text] != 0xFF) return false;
  // The four spare zero bytes let OnProbeValue read p[0] to p[2] without a length check, even when
  // the packet's length is 0; missing bytes then read as 0.
  std::vector<uint8_t> payload(n + 4, 0);
  if (type == 3) {
    if (n) std::memcpy(payload.data(), header + 4, n);
  } else if (!DecodeHex(header + 4, n, payload.data())) {
    return false;
  }
  DispatchValue(code, type, payload);
  return true;
}

// Types 0 and 2 are handled alike as values, and type 1 is a query from the probe. A type 3 packet
// counts as accepted in ParsePackets but reaches no handler here.
void HWlanProbeObject::DispatchValue(uint8_t code, uint8_t type, const std::vector<uint8_t>& payload) {
  if (type == 0 || type == 2) OnProbeValue(code, payload);
  else if (type == 1) OnProbeQuery(code, payload);
}

void HWlanProbeObject::OnProbeQuery(uint8_t, const std::vector<uint8_t>&) {}
void HWlanProbeObject::OnButton(int32_t, int32_t) {}
// A result of 0 means nothing was sent, and SendParam then returns 0 without waiting for a reply.
int32_t HWlanProbeObject::Transmit(const uint8_t*, int32_t) { return 0; }
int32_t HWlanProbeObject::WaitForReply(const uint8_t*, uint8_t*, int32_t) { return 0; }
int32_t HWlanProbeObject::ReceiveReply(uint8_t*) { return 0; }

void HWlanProbeObject::OnProbeValue(uint8_t code, const std::vector<uint8_t>& p) {
  const uint16_t word = static_cast<uint16_t>(p[0] | p[1] << 8);
  switch (code) {
    case 1:
    case 3:
    case 196:
      return;
    case 76: {
      // A repeated mode is dropped, so a mail goes out only when the value differs from the last
      // one.
      if (p[0] == m_lastExamMode) return;
      m_lastExamMode = p[0];
      // Outlives the post.
      static int32_t record[3];
      record[0] = 0, record[1] = ConnectedProbeId(), record[2] = p[0];
      PostMail(CHIEF_CTRL_ID, PROBE_MAIL_EXAM_REQUEST, 0, reinterpret_cast<intptr_t>(record));
      return;
    }
    case 192:
      // The conversion picks its scale by the current m_probeCode, so the result depends on the
      // identity reported before this reading.
      m_temperature = ProbeTemperatureFromRaw(word);
      return;
    case 193:
      m_battery = static_cast<uint8_t>(ProbeBatteryPercent(word));
      SendMail(BOARD_MONITOR_ID, BOARD_MAIL_REPORT, 181, reinterpret_cast<intptr_t>(&m_battery));
      return;
    case 194:
    case 197: {
      // Published before m_probeCode is overwritten, so the mail carries the code that was valid
      // until now. Clearing the flag keeps later single-head reports from publishing it again.
      if (m_twoHeads) {
        PublishMail(MAIL_PROBE_HEADS_CHANGED, 0, m_probeCode);
        m_twoHeads = 0;
      }
      if (code == 194) {
        m_probeCode = ProbeCodeToId(word);
      } else {
        int32_t v = 0;
        // Code 197 spells the number as up to two decimal characters: "12" gives 12, and "5"
        // followed by a zero byte gives 5. Without a leading digit the code becomes 0, which
        // IdentifyProbe ignores.
        for (int i = 0; i < 2 && p[static_cast<size_t>(i)] >= '0' && p[static_cast<size_t>(i)] <= '9'; ++i)
          v = v * 10 + (p[static_cast<size_t>(i)] - '0');
        m_probeCode = static_cast<uint8_t>(v);
      }
      IdentifyProbe();
      return;
    }
    case 195:
      // Buttons 1 to 10 with events 1 to 4 pass. A payload of one byte is dropped too, because its
      // padded second byte reads as 0.
      if (p[0] >= 1 && p[0] <= 10 && p[1] >= 1 && p[1] <= 4) OnButton(p[0], p[1]);
      return;
    case 200:
      if (!m_twoHeads) {
        PublishMail(MAIL_PROBE_HEADS_CHANGED, 1, m_activeHead << 16 | (m_head2 & 0xFF) << 8 | (m_head1 & 0xFF));
        m_twoHeads = 1;
      }
      m_head1 = p[0];
      // The top bit is masked off the second head's code. With the bytes 12, 0x8D, 1 the heads are
      // 12 and 13, and the nonzero third byte makes 13 the probe code.
      m_head2 = p[1] & 0x7F;
      m_activeHead = p[2];
      m_probeCode = static_cast<uint8_t>(m_activeHead ? m_head2 : m_head1);
      IdentifyProbe();
      return;
    default:
      ForwardProbeValue(code, p);
  }
}

void HWlanProbeObject::IdentifyProbe() {
  // A wireless link just set up waits for its probe: once the probe has
  // said who it is, live imaging is halted and Freeze pressed, so that the
  // imaging starts anew with this probe (unless a probe dialog is open).
  HProbeLink& link = HProbeLink::GetInstance();
  if (link.GetState() != 2 || m_probeCode == 0 || link.IsDialogOpen()) return;
  // An answer of 0 from the first mail leads to the freeze mail; any other answer skips it.
  if (SendMail(IMAGING_SYSTEM_ID, WlanIsHaltedMail(), 0, 0) == 0) SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
  constexpr int32_t kPress = 2;
  PostUiInput(WlanFreezeKey(), kPress, 0);
  // Leaving state 2 makes this happen once per link setup: further identity reports return at the
  // check above.
  link.SetState(1);
}

// The size comes from the table row, not from the packet, so a short payload is filled up with
// zeros and a longer one is cut.
void HWlanProbeObject::ForwardProbeValue(uint8_t code, const std::vector<uint8_t>& payload) {
  const HWlanParamRow* row = FindParam(code);
  if (!row || row->item == 0) return;
  const size_t len = row->length;
  const int32_t action = m_terminal ? 6 : 5;
  if (len <= 4) {
    uint32_t value = 0;
    // The first byte is the lowest: the bytes 0x34, 0x12 of a two-byte row would give 0x1234.
    for (size_t i = 0; i < len && i < payload.size(); ++i) value |= static_cast<uint32_t>(payload[i]) << (8 * i);
    PostUiInput(row->item, action, static_cast<intptr_t>(value));
    return;
  }
  // Longer values travel as an address, so the buffer must stay in place after the post. Clearing
  // it first removes what a longer earlier value left behind.
  std::fill(m_valueBuffer.begin(), m_valueBuffer.end(), 0);
  std::copy_n(payload.begin(), std::min({len, payload.size(), m_valueBuffer.size()}), m_valueBuffer.begin());
  if (m_terminal && code == 5) {
    // In the terminal, code 5 has a buffer of its own, so another long value arriving later does
    // not overwrite it.
    std::copy_n(m_valueBuffer.begin(), 8, m_eightBytes);
    PostUiInput(row->item, 6, reinterpret_cast<intptr_t>(m_eightBytes));
  } else {
    PostUiInput(row->item, action, reinterpret_cast<intptr_t>(m_valueBuffer.data()));
  }
}

// The first row whose range holds the code wins; low is included, high is not. An alias id takes
// precedence over the row's probe id and is noted in m_alias. The result 0 means no row matched.
uint8_t HWlanProbeObject::ProbeCodeToId(uint16_t code) {
  for (const HProbeCodeRow& r : g_ProbeCodeTable) {
    if (code < r.low || code >= r.high) continue;
    m_alias = r.aliasId ? 1 : 0;
    return r.aliasId ? r.aliasId : r.probeId;
  }
  m_alias = 0;
  return 0;
}

float HWlanProbeObject::ProbeTemperatureFromRaw(uint16_t raw) const {
  float reference = 10.0f, full = 1900.0f;
  if (WirelessOrVendorLink()) {
    if (m_probeCode >= 97 && m_probeCode <= 143) reference = 10.0f, full = 1720.0f;
    else if (m_probeCode >= 81 && m_probeCode <= 95) reference = 100.0f, full = 1720.0f;
    else reference = 100.0f, full = 2700.0f;
  }
  // Keeps the divisor below positive; a reading at or above full scale yields 0 degrees.
  if (static_cast<float>(raw) >= full) return 0;
  // Solves a voltage divider for the thermistor's resistance in kOhm, then interpolates between
  // table rows. With the default scale, raw 950 gives 950 * 10 / 950 = 10 kOhm; the first row
  // below that is 30 degrees, and 30 - 1.685 * 5 / 1.685 gives 25.
  const float r = static_cast<float>(raw) * reference / (full - static_cast<float>(raw));
  for (size_t i = 1; i < std::size(kThermistor); ++i) {
    if (kThermistor[i][1] < r)
      return kThermistor[i][0] - (r - kThermistor[i][1]) * 5.0f / (kThermistor[i - 1][1] - kThermistor[i][1]);
  }
  return 0;
}

int32_t HWlanProbeObject::ProbeBatteryPercent(uint16_t raw) const {
  const int32_t low = WirelessOrVendorLink() ? 942 : 860, high = WirelessOrVendorLink() ? 1137 : 1070;
  if (raw > high) return 100;
  if (raw < low) return 2;
  // Linear between the two limits: on other links, raw 965 gives (965 - 860) * 100 / 210 = 50.
  return (raw - low) * 100 / (high - low);
}

// A negative length means the row's default size, and the payload must then hold that many bytes.
// The result is the reply's length, or 0 when nothing was sent or no reply was asked for.
int32_t HWlanProbeObject::SendParam(int32_t kind, uint8_t code, const uint8_t* payload, uint8_t* reply, int32_t length) {
  const HWlanParamRow* row = FindParam(code);
  if (!row) return 0;
  int32_t n = length >= 0 ? length : row->length;
  uint8_t type = 0;
  switch (kind) {
    case WLAN_SEND_VALUE:
    case 117:
      type = 0;
      break;
    case WLAN_SEND_READ:
      // A read request carries one payload byte whatever the length argument says; that argument
      // is used further down as the size of the expected answer.
      type = 1, n = 1;
      break;
    case WLAN_SEND_REPLY:
      type = 2;
      break;
    case WLAN_SEND_RAW:
      type = 3;
      break;
    default:
      n = 0;
  }
  if (!payload) n = 0;
  // Six bytes frame the body. Two bytes sent as a value become 4 characters, hence a packet of 10
  // bytes whose length field still says 2.
  const size_t body = type == 3 ? static_cast<size_t>(n) : 2 * static_cast<size_t>(n);
  std::vector<uint8_t> packet(6 + body);
  packet[0] = 0xFE, packet[1] = code, packet[2] = type;
  packet[3] = static_cast<uint8_t>(n), packet[4] = static_cast<uint8_t>(n >> 8);
  if (type == 3) std::copy_n(payload, n, packet.begin() + 5);
  else if (n) EncodeHex(payload, static_cast<size_t>(n), packet.data() + 5);
  packet.back() = 0xFF;
  // A packet the link could not take (none goes out on that link) gets no
  // answer: nobody waits for one.
  if (Transmit(packet.data(), static_cast<int32_t>(packet.size())) <= 0) return 0;
  if (type == 3) return reply ? ReceiveReply(reply) : 0;
  // The pointer skips the start marker, so the request begins with its code, which is the form
  // ExtractReply compares against.
  if (type == 1) return WaitForReply(packet.data() + 1, reply, length >= 0 ? length : row->length);
  return 0;
}

// Looks for the first packet with the request's code and decodes its payload into reply. It
// returns 0 when there is none, when it is cut short, exceeds capacity or is not valid hex text;
// in the last case reply may be partly written.
int32_t HWlanProbeObject::ExtractReply(const uint8_t* request, const uint8_t* bytes, size_t count, uint8_t* reply,
                                       size_t capacity) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == 0xFF) return 0;
    if (bytes[i] != 0xFE) continue;
    if (count - i < 5) return 0;
    const size_t n = static_cast<size_t>(bytes[i + 3] | bytes[i + 4] << 8);
    if (bytes[i + 1] == request[0]) {
      // Only what arrived, and only what the caller's buffer holds.
      if (count - i - 5 < 2 * n || n > capacity || !DecodeHex(bytes + i + 5, n, reply)) return 0;
      return static_cast<int32_t>(n);
    }
    // Skips a packet with another code up to its end marker, so that marker is not met by the
    // check above, which would end the search.
    i += 2 * n + 5;
  }
  return 0;
}
