/*
 * Keeps a record of general device settings and answers mails that read, set or step its fields.
 * Two tables drive it: kOtherFields describes the record to the base server, and kOtherMails ties
 * a mail to a field and its limits. The line speed is handled apart, since its valid values form a
 * list and not a range. Field mails change only the record in memory; saving takes a save mail or
 * a whole record sent with parameter 20.
 */
#include "zivudid/application/preset/HOtherPresetServer.h"

#include <algorithm>
#include <iterator>

#include "zivudid/application/preset/HPresetFields.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"

namespace {

using O = OtherPresetRecord;

const HFieldRecord kOtherFields[] = {
    PRESET_FIELD(O, optionSwitch, 0x804001, FIELD_INT32),   PRESET_FIELD(O, optionChoice, 0x804002, FIELD_INT32),
    PRESET_FIELD(O, lineSpeed, 0x804003, FIELD_INT32),      PRESET_FIELD(O, keyVolume, 0x804004, FIELD_INT16),
    PRESET_FIELD(O, touchpadVolume, 0x80400B, FIELD_INT16), PRESET_FIELD(O, keyLightness, 0x804005, FIELD_INT32),
    PRESET_FIELD(O, panelLevel, 0x80400C, FIELD_INT32),     PRESET_FIELD(O, trackballSpeed, 0x804006, FIELD_INT32),
    PRESET_FIELD(O, videoSelection, 0x804007, FIELD_INT32), PRESET_FIELD(O, audioSelection, 0x804008, FIELD_INT32),
};

// A field mail: its field, the upper end, the fallback for negative values
// and what a load puts in place of an invalid value (-1: not checked).
struct OtherField {
  int32_t mail;
  size_t offset;
  bool wide16;
  int32_t max, fallback, loadReplacement;
};
// The limits act differently by route. A touchpad volume of 3 is loaded as 1, its load
// replacement, but set or queried as 2, its maximum.
const OtherField kOtherMails[] = {
    {23621, offsetof(O, optionSwitch), false, 1, 0, 0},  {23622, offsetof(O, optionChoice), false, 2, 0, 0},
    {23624, offsetof(O, keyVolume), true, 3, 0, 0},      {23625, offsetof(O, touchpadVolume), true, 2, 0, 1},
    {23626, offsetof(O, keyLightness), false, 3, 0, 0},  {23628, offsetof(O, trackballSpeed), false, 2, 1, 1},
    {23627, offsetof(O, panelLevel), false, 5, 0, 0},    {596, offsetof(O, videoSelection), false, 2, 0, -1},
    {595, offsetof(O, audioSelection), false, 1, 0, -1},
};

bool IsLineSpeed(int32_t v) { return std::find(std::begin(OtherLineSpeeds), std::end(OtherLineSpeeds), v) != std::end(OtherLineSpeeds); }

// The offset and width must match the member's real type, as the field is read straight from the
// record's bytes.
int32_t Get(const O& r, const OtherField& f) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r) + f.offset;
  return f.wide16 ? *reinterpret_cast<const int16_t*>(p) : *reinterpret_cast<const int32_t*>(p);
}

void Put(O& r, const OtherField& f, int32_t v) {
  auto* p = reinterpret_cast<uint8_t*>(&r) + f.offset;
  if (f.wide16) *reinterpret_cast<int16_t*>(p) = static_cast<int16_t>(v);
  else *reinterpret_cast<int32_t*>(p) = v;
}

}  // namespace

HOtherPresetServer::HOtherPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HFieldTableServer(parent, objectId, serverId, &m_record, kOtherFields, std::size(kOtherFields)) {
  Open("OTHER_DATA", "Other.PSD");
}

void HOtherPresetServer::SetDefaults() {
  m_record = OtherPresetRecord{};
  m_record.lineSpeed = 9600;
  m_record.touchpadVolume = 1;
}

void HOtherPresetServer::OnBlockRead() {
  for (const OtherField& f : kOtherMails) {
    int32_t v = Get(m_record, f);
    // Fields marked -1 pass through here unchanged; their first query brings them into range.
    if (f.loadReplacement >= 0 && (v < 0 || v > f.max)) Put(m_record, f, f.loadReplacement);
  }
  if (!IsLineSpeed(m_record.lineSpeed)) m_record.lineSpeed = OtherLineSpeeds[0];
}

void HOtherPresetServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_OTHER_RECORD: {
      auto* in = reinterpret_cast<OtherPresetRecord*>(r.data);
      if (!in) return;
      // Parameter 24 fills the sender's record, and 20 takes over the sender's record whole and
      // saves it. Range limits are applied later, when a field is queried.
      if (r.param == 24) {
        *in = m_record;
      } else if (r.param == 20) {
        m_record = *in;
        Save();
      }
      return;
    }
    case 23629: r.result = 0; return;
    case MAIL_PRESET_SAVE: SaveAndAnnounce(*this); return;
    default: HandleFieldMail(r); return;
  }
}

void HOtherPresetServer::HandleFieldMail(HMessage& r) {
  const uint16_t p = r.param;
  const auto data = static_cast<int32_t>(r.data);
  if (r.mailId == 23623) {
    int32_t& v = m_record.lineSpeed;
    if (IsQueryOp(p)) {
      // A query corrects an unlisted speed in the record too, so the answer and the record agree.
      if (!IsLineSpeed(v)) v = OtherLineSpeeds[0];
      r.result = v;
    } else if (IsNextOp(p) || IsPrevOp(p)) {
      r.result = IsNextOp(p) ? data + 1 : data - 1;
      if (!IsLineSpeed(v)) v = OtherLineSpeeds[0];
    } else if (IsSetOp(p)) {
      v = IsLineSpeed(data) ? data : OtherLineSpeeds[0];
    }
    return;
  }
  for (const OtherField& f : kOtherMails) {
    if (f.mail != r.mailId) continue;
    if (IsNextOp(p)) {
      // Stepping starts from the value in the mail and only answers the result; the record changes
      // when the sender sets it. For panelLevel, 5 stays 5 and 4 gives 5.
      r.result = data + 1 > f.max ? f.max : data + 1;
    } else if (IsPrevOp(p)) {
      r.result = data - 1 < 0 ? f.fallback : data - 1;
    } else if (IsSetOp(p)) {
      Put(m_record, f, data > f.max ? f.max : data < 0 ? f.fallback : data);
    } else if (IsQueryOp(p)) {
      int32_t v = Get(m_record, f);
      // The correction is written back before the field is read again: a stored panelLevel of 9
      // becomes 5, a negative one 0.
      if (v < 0 || v > f.max) Put(m_record, f, v < 0 ? f.fallback : f.max);
      r.result = Get(m_record, f);
    }
    return;
  }
  // Reached only when no table entry has this mail's id.
  HFieldTableServer::OnMail(r);
}
