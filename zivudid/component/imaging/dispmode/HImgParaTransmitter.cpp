/*
 * Relays parameter mails between fixed role ids and the images behind them, in two layers.
 * HBidirImgParaTransmitter looks up its partner image for each mail, passes requests down and
 * publishes the partner's reports under its own id. HColorMsgTransmitter sends colour mails to the
 * one source transmitter in force and publishes that source's colour values again, some under
 * common ids. Its subscriptions must move together with the source, since OnMail tells the two
 * directions apart by sender and mail id.
 */
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"

#include <algorithm>
#include <span>

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/image/HImg.h"

namespace {
// The views ask the current B image for its gray map directly; the AM mark
// controller reads and writes the AM image's line set the same way.
constexpr uint32_t kValueQueryOp = 9, kPublishOp = 65;
}  // namespace

HBidirImgParaTransmitter::HBidirImgParaTransmitter(HDispModeRes* res, int32_t id) : HObject(res, id), m_res(res) {}

void HBidirImgParaTransmitter::OnMail(HMessage& record) {
  const int32_t partner = m_res->GetTransmitterPartner(GetObjectId());
  if (record.mailId == kReportMail) {
    // A stale image (no longer the partner) cannot publish.
    const auto* value = reinterpret_cast<const HImgParaValue*>(record.data);
    if (partner == 0 || !value || !record.sender || record.sender->GetObjectId() != partner) return;
    // Only the low eight bits of the sub-code are kept, so that it fits in the byte above the
    // operation: sub-code 2 with operation 65 is recorded as 577 (0x241).
    const uint32_t high = static_cast<uint32_t>(value->subCode) & 0xFF;
    PublishMailPackParam(value->paraId, high, kPublishOp, value->value);
    HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), value->paraId,
                                                  static_cast<int32_t>((high << 8) | kPublishOp),
                                                  value->value));
    return;
  }
  // The result stays as the sender set it; HImgFuncMux::PwModeWord presets -1 and relies on this.
  if (partner == 0) return;
  // These four reach the image under their own ids; the rest are wrapped by SendParaToImage.
  if (record.mailId == IMG_MAIL_QUERY_PROXY || record.mailId == IMG_MAIL_GRAY_MAP || record.mailId == AM_MAIL_QUERY_LINES ||
      record.mailId == AM_MAIL_APPLY_LINES) {
    record.result = SendMail(partner, record.mailId, record.param, record.data);
    return;
  }
  record.result = SendParaToImage(*this, partner, record.mailId, record.param, record.data);
}

// The low byte of param is the operation and the high byte the sub-code: 0x0209 becomes a value
// read with sub-code 2. The read starts with data in the value word, so an image that writes no
// answer gives data back, whereas an unanswered command gives 0.
intptr_t SendParaToImage(HObject& from, int32_t image, int32_t mailId, uint16_t param, intptr_t data) {
  if (image == 0 || !FindObjectById(image)) return 0;
  if ((param & 0xFF) == kValueQueryOp) {
    // The image writes its answer over the value word.
    HImgParaValue query{mailId, param >> 8, data};
    from.SendMail(image, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    return query.value;
  }
  HImgParaQuery command{param, mailId, data, 0};
  from.SendMail(image, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&command));
  return command.result;
}

namespace {
// The colour values each source publishes, which the transmitter publishes
// again under its own id.
constexpr int32_t kBColourValues[] = {2011, 1924, 1919, 2017, 1920, 1929, 1946, 1930, 1958, 1998, 1921, 2002, 1954,
                                      1945, 1922, 1927, 1925, 1923, 1952, 1956, 1957, 1953, 1931, 1964, 1935, 1955,
                                      2312, 2296, 2297, 2376, 2382, 2291, 2377, 2270, 2271, 2288, 2286, 2272, 2273,
                                      2299, 2287, 2375, 2374, 2378, 2373, 2381, 2380, 2383, 2379};
constexpr int32_t kMColourValues[] = {2012, 1924, 1919, 2017, 1920, 1929, 1946, 1930, 1958, 1998, 1954, 1945,
                                      2014, 1927, 1925, 1923, 1952, 1956, 1957, 1953, 1931, 1964, 1935, 2015,
                                      1955, 2385, 2296, 2297, 2376, 2382, 2291, 2377, 2270, 2271, 2388, 2286,
                                      2272, 2273, 2389, 2287, 2375, 2374, 2390, 2373, 2381, 2380, 2391, 2379};
// Differs from the B list in the four availability ids alone.
constexpr int32_t kAMColourValues[] = {2011, 1924, 1919, 2017, 1920, 1929, 1946, 1930, 1958, 1998, 1921, 2002, 1954,
                                       1945, 1922, 1927, 1925, 1923, 1952, 1956, 1957, 1953, 1931, 1964, 1935, 1955,
                                       2312, 2296, 2297, 2376, 2382, 2291, 2377, 2270, 2271, 2462, 2286, 2272, 2273,
                                       2463, 2287, 2375, 2374, 2464, 2373, 2381, 2380, 2465, 2379};
struct ColourSource {
  int32_t target, transmitter;
  int32_t modeMails[4];  // what the common mails 25183 to 25186 become
  std::span<const int32_t> values;
  // The availability of the four modes, published under the common ids
  // 2413 to 2416.
  int32_t availability[4];
};
// The index pairs each entry with its common id, 25183 + i or 2413 + i, so the modes must stand in
// the same order in every row. An availability must also be in the row's value list, or it is
// neither subscribed to nor recognised in OnMail.
constexpr ColourSource kColourSources[] = {
    {HColorMsgTransmitter::kB, 3794, {25012, 25215, 25137, 25142}, kBColourValues, {2288, 2299, 2378, 2383}},
    {HColorMsgTransmitter::kM, 3795, {25151, 25152, 25153, 25154}, kMColourValues, {2388, 2389, 2390, 2391}},
    {HColorMsgTransmitter::kAM, 3884, {25267, 25268, 25269, 25270}, kAMColourValues, {2462, 2463, 2464, 2465}},
};
constexpr int32_t kFirstCommonMail = 25183, kCommonMails = 4, kFirstCommonAvailability = 2413;

const ColourSource* SourceOf(int32_t transmitter) {
  for (const ColourSource& s : kColourSources)
    if (s.transmitter == transmitter) return &s;
  return nullptr;
}
bool Publishes(const ColourSource& s, int32_t mailId) {
  return std::find(s.values.begin(), s.values.end(), mailId) != s.values.end();
}
}  // namespace

HColorMsgTransmitter::HColorMsgTransmitter(HObject* parent) : HObject(parent, kObjectId) { Listen(true); }

void HColorMsgTransmitter::Listen(bool on) {
  const ColourSource* s = SourceOf(m_source);
  if (!s) return;
  for (int32_t mail : s->values) {
    if (on)
      SubscribeMail(mail, m_source);
    else
      UnsubscribeMail(mail, m_source);
  }
}

void HColorMsgTransmitter::SelectTarget(int32_t target) {
  for (const ColourSource& s : kColourSources) {
    if (s.target != target) continue;
    // The old subscriptions are ended while m_source still names the old source; after the change
    // Listen could no longer find them.
    Listen(false);
    m_source = s.transmitter;
    Listen(true);
  }
}

void HColorMsgTransmitter::OnMail(HMessage& record) {
  const ColourSource* source = SourceOf(m_source);
  // Sender and id must both match for a publication; anything else, even from the source itself,
  // is handled as a request.
  if (source && record.sender && record.sender->GetObjectId() == m_source && Publishes(*source, record.mailId)) {
    // A value of the image served: the same publication from here, the
    // availabilities under their common ids.
    int32_t mailId = record.mailId;
    // With M as source, 2390 is third in its row and goes out as 2415; other values, such as 2012,
    // keep their ids.
    for (int32_t i = 0; i < kCommonMails; ++i)
      if (source->availability[i] == mailId) mailId = kFirstCommonAvailability + i;
    PublishMail(mailId, record.param, record.data);
    HChangeCollector::Record(HIdentifiableVariant(kObjectId, mailId, record.param, record.data));
    return;
  }
  int32_t mailId = record.mailId;
  // With AM as source, 25184 becomes 25268 and goes to 3884; ids outside 25183 to 25186 pass
  // unchanged.
  if (mailId >= kFirstCommonMail && mailId < kFirstCommonMail + kCommonMails)
    for (const ColourSource& s : kColourSources)
      if (s.transmitter == m_source) mailId = s.modeMails[mailId - kFirstCommonMail];
  record.result = SendMail(m_source, mailId, record.param, record.data);
}
