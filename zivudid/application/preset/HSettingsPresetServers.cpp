/*
 * Holds two settings stores, general and system, each a plain record in memory described by
 * tables. One table per store gives the members a number and type for the shared base class; a
 * second maps mail numbers to a member's offset and a rule for changing and querying it. OnMail
 * takes the special mails first, then searches the mail table, and passes what it does not find to
 * the base. On a step the general store answers with a new value and leaves its member alone,
 * while the system store changes the member itself. OnBlockRead brings loaded values back into
 * range.
 */
#include "zivudid/application/preset/HSettingsPresetServers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HPresetFields.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {

using G = GeneralPresetRecord;
using S = SystemPresetRecord;

// The type must match the member's width in the record. The numbers need not follow the order of
// the rows, and they are separate for each store: 0x804001 is titleShowAge here and
// steeringIndependent in kSystemFields. Changing one would cut the member off from values already
// stored under it.
const HFieldRecord kGeneralFields[] = {
    PRESET_FIELD(G, titleShowSex, 0x804000, FIELD_FLAG8),       PRESET_FIELD(G, titleShowAge, 0x804001, FIELD_FLAG8),
    PRESET_FIELD(G, titleShowExamText, 0x804002, FIELD_FLAG8),  PRESET_FIELD(G, titleShowId, 0x804028, FIELD_FLAG8),
    PRESET_FIELD(G, titleShowName, 0x804029, FIELD_FLAG8),      PRESET_FIELD(G, showHospitalName, 0x80402A, FIELD_FLAG8),
    PRESET_FIELD(G, patientChoiceA, 0x804003, FIELD_INT32),     PRESET_FIELD(G, patientChoiceB, 0x804004, FIELD_INT32),
    PRESET_FIELD(G, patientKeyAction, 0x804005, FIELD_INT32),   PRESET_FIELD(G, confirmEndExam, 0x804006, FIELD_FLAG8),
    PRESET_FIELD(G, examFlagB, 0x804007, FIELD_FLAG8),          PRESET_FIELD(G, autoStartExam, 0x804008, FIELD_FLAG8),
    PRESET_FIELD(G, examFlagD, 0x804009, FIELD_FLAG8),          PRESET_FIELD(G, endExamDicomSend, 0x80400A, FIELD_FLAG8),
    PRESET_FIELD(G, patientDialogFocus, 0x804011, FIELD_FLAG8), PRESET_FIELD(G, generalChoiceC, 0x804012, FIELD_INT32),
    PRESET_FIELD(G, generalMinutes, 0x804013, FIELD_INT32),     PRESET_FIELD(G, screenSaverEnabled, 0x804032, FIELD_FLAG8),
    PRESET_FIELD(G, standbyEnabled, 0x804033, FIELD_FLAG8),     PRESET_FIELD(G, screenSaverMinutes, 0x804034, FIELD_INT32),
    PRESET_FIELD(G, standbyMinutes, 0x804035, FIELD_INT32),     PRESET_FIELD(G, screenLayout, 0x80400B, FIELD_INT32),
    PRESET_FIELD(G, cineSaveSeconds, 0x80400C, FIELD_FLOAT),    PRESET_FIELD(G, cineSaveCycles, 0x80400D, FIELD_INT32),
    PRESET_FIELD(G, generalChoiceE, 0x80400E, FIELD_INT32),     PRESET_FIELD(G, jpegQualityLevel, 0x80400F, FIELD_INT32),
    PRESET_FIELD(G, generalChoiceF, 0x804010, FIELD_INT32),     PRESET_FIELD(G, commentChoiceA, 0x804021, FIELD_INT32),
    PRESET_FIELD(G, commentChoiceB, 0x804022, FIELD_INT32),     PRESET_FIELD(G, logAutoUpload, 0x80402B, FIELD_INT32),
    PRESET_FIELD(G, operationLogEnabled, 0x804031, FIELD_INT32), PRESET_FIELD(G, commentFlag, 0x80402C, FIELD_FLAG8),
    PRESET_FIELD(G, printOnSave, 0x80402D, FIELD_FLAG8),        PRESET_FIELD(G, dicomStoreOnSave, 0x80402E, FIELD_FLAG8),
    PRESET_FIELD(G, dicomPrintOnSave, 0x80402F, FIELD_FLAG8),   PRESET_FIELD(G, dicomStoreOtherOnSave, 0x804030, FIELD_FLAG8),
    PRESET_FIELD(G, packedHigh, 0x804036, FIELD_FLAG8),         PRESET_FIELD(G, packedLow, 0x804037, FIELD_FLAG8),
    PRESET_FIELD(G, heightWeightUnit, 0x804038, FIELD_INT32),   PRESET_FIELD(G, raceFormula, 0x804039, FIELD_INT32),
    PRESET_FIELD(G, vgaSwitch, 0x80403A, FIELD_FLAG8),          PRESET_FIELD(G, wideScreen, 0x80403B, FIELD_FLAG8),
    PRESET_FIELD(G, fontSize, 0x80403C, FIELD_INT32),           PRESET_FIELD(G, arrowSize, 0x80403D, FIELD_INT32),
};

const HFieldRecord kSystemFields[] = {
    PRESET_FIELD(S, defaultSpecies, 0x80401C, FIELD_INT32),   PRESET_FIELD(S, defaultProbe, 0x80400C, FIELD_INT16),
    PRESET_FIELD(S, probeStartFlag, 0x80400D, FIELD_FLAG8),   PRESET_FIELD(S, frozenImageTool, 0x80401E, FIELD_INT32),
    PRESET_FIELD(S, steeringIndependent, 0x804001, FIELD_INT32), PRESET_FIELD(S, steerAutoInvert, 0x804017, FIELD_FLAG8),
    PRESET_FIELD(S, systemChoiceA, 0x804018, FIELD_INT32),    PRESET_FIELD(S, systemChoiceB, 0x804003, FIELD_INT16),
    PRESET_FIELD(S, zoomMode, 0x80401B, FIELD_INT32),         PRESET_FIELD(S, systemChoiceC, 0x804004, FIELD_INT32),
    PRESET_FIELD(S, wideViewAxis, 0x80401F, FIELD_FLAG8),
};

// How a field mail of the general store treats its field.
enum GeneralOp : uint8_t { G_FLAG, G_FLAG_RANGE, G_RANGE, G_UNBOUNDED, G_COMMENT_FLAG, G_LAYOUT, G_JPEG, G_LOG };

// The op also fixes the width: the three flag ops reach the member as one byte, the others as
// int32_t, so a row with the wrong op would read and write neighbouring members.
struct GeneralFieldMail {
  int32_t mail;
  size_t offset;
  GeneralOp op;
  int32_t min, max;
};

#define GF(mail, member, op, lo, hi) GeneralFieldMail{mail, offsetof(G, member), op, lo, hi}
// Only G_RANGE, G_LAYOUT and G_JPEG read the limits in the last two columns; for the other ops
// they have no effect. A mail number should appear once, as the search stops at the first row that
// matches.
const GeneralFieldMail kGeneralMails[] = {
    GF(MAIL_GENERAL_TITLE_SHOW_SEX, titleShowSex, G_FLAG, 0, 1),
    GF(MAIL_GENERAL_TITLE_SHOW_AGE, titleShowAge, G_FLAG, 0, 1),
    GF(MAIL_GENERAL_TITLE_SHOW_EXAM_TEXT, titleShowExamText, G_FLAG, 0, 1),
    GF(MAIL_GENERAL_TITLE_SHOW_ID, titleShowId, G_FLAG, 0, 1),
    GF(MAIL_GENERAL_TITLE_SHOW_NAME, titleShowName, G_FLAG, 0, 1),
    GF(MAIL_GENERAL_SHOW_HOSPITAL_NAME, showHospitalName, G_FLAG, 0, 1),
    GF(23567, patientChoiceA, G_RANGE, 0, 1),       GF(23568, patientChoiceB, G_RANGE, 0, 1),
    GF(23583, generalChoiceC, G_UNBOUNDED, 0, 0),   GF(23584, generalMinutes, G_RANGE, 5, 60),
    GF(MAIL_GENERAL_SCREEN_SAVER_ON, screenSaverEnabled, G_FLAG_RANGE, 0, 1),
    GF(MAIL_GENERAL_STANDBY_ON, standbyEnabled, G_FLAG_RANGE, 0, 1),
    GF(MAIL_GENERAL_SCREEN_SAVER_MINUTES, screenSaverMinutes, G_RANGE, 1, 60),
    GF(MAIL_GENERAL_STANDBY_MINUTES, standbyMinutes, G_RANGE, 30, 60),
    GF(23581, commentChoiceA, G_RANGE, 0, 2),       GF(23580, commentChoiceB, G_RANGE, 0, 2),
    GF(23582, commentFlag, G_COMMENT_FLAG, 0, 1),   GF(23569, patientKeyAction, G_RANGE, 0, 2),
    GF(23570, confirmEndExam, G_FLAG, 0, 1),        GF(23571, examFlagB, G_FLAG, 0, 1),
    GF(23572, autoStartExam, G_FLAG, 0, 1),         GF(23573, examFlagD, G_FLAG, 0, 1),
    GF(23574, endExamDicomSend, G_FLAG, 0, 1),      GF(23575, patientDialogFocus, G_FLAG, 0, 1),
    GF(23576, screenLayout, G_LAYOUT, 0, 2),        GF(23645, cineSaveCycles, G_RANGE, HGeneralPresetServer::kFewestCineCycles, HGeneralPresetServer::kMostCineCycles),
    GF(23577, generalChoiceE, G_RANGE, 1, 2),       GF(23578, jpegQualityLevel, G_JPEG, 1, 3),
    GF(23579, generalChoiceF, G_RANGE, 0, 2),       GF(23591, printOnSave, G_FLAG, 0, 1),
    GF(23592, dicomStoreOnSave, G_FLAG, 0, 1),      GF(23593, dicomPrintOnSave, G_FLAG, 0, 1),
    GF(23594, dicomStoreOtherOnSave, G_FLAG, 0, 1), GF(23589, logAutoUpload, G_LOG, 0, 0),
    GF(23590, operationLogEnabled, G_LOG, 0, 0),
};
#undef GF

// Fields checked after a load: out of range, they take the replacement.
struct LoadCheck {
  // The offset must name an int32_t member, as the check reads four bytes there; the float
  // cineSaveSeconds is therefore tested apart in OnBlockRead.
  size_t offset;
  int32_t min, max, replacement;
};
// A loaded value outside its limits is replaced, not moved to the nearest limit: a generalMinutes
// of 90 becomes 5, whereas a set mail with 90 stores 60.
const LoadCheck kGeneralLoadChecks[] = {
    {offsetof(G, patientChoiceA), 0, 1, 0},    {offsetof(G, patientChoiceB), 0, 1, 0},
    {offsetof(G, generalChoiceC), 0, 1, 0},    {offsetof(G, generalMinutes), 5, 60, 5},
    {offsetof(G, screenSaverMinutes), 1, 60, 15}, {offsetof(G, standbyMinutes), 30, 60, 30},
    {offsetof(G, commentChoiceA), 0, 2, 0},    {offsetof(G, commentChoiceB), 0, 2, 0},
    {offsetof(G, patientKeyAction), 0, 2, 0},  {offsetof(G, screenLayout), 0, 2, 2},
    {offsetof(G, cineSaveCycles), 1, 16, 8},   {offsetof(G, generalChoiceE), 1, 2, 1},
    {offsetof(G, jpegQualityLevel), 1, 3, 2},  {offsetof(G, generalChoiceF), 0, 2, 0},
    {offsetof(G, heightWeightUnit), 0, 1, 0},  {offsetof(G, fontSize), 0, 2, 2},
};

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

template <class T>
T& At(void* base, size_t offset) {
  return *reinterpret_cast<T*>(static_cast<uint8_t*>(base) + offset);
}

}  // namespace

bool SaveAndAnnounce(HDataServerBase& store) {
  // The mail goes out whether or not the save succeeded; only the return value tells the two
  // apart.
  bool ok = store.Save();
  store.PublishMail(MAIL_SETTINGS_SAVED, 0, 0);
  return ok;
}

int16_t FirstInstalledProbe() {
  std::vector<int32_t> probes;
  GetPodProbeList(probes);
  return probes.empty() ? kFallbackProbeId : static_cast<int16_t>(probes.front());
}

// ---------------------------------------------------------------- general

HGeneralPresetServer::HGeneralPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HFieldTableServer(parent, objectId, serverId, &m_record, kGeneralFields, std::size(kGeneralFields)) {
  Open("GENERAL_DATA", "General.PSD");
  // The picture code is told the level separately from the record: here after opening, in the
  // level's own set mail, and in the record mail with param 1.
  SetJpegQualityLevel(m_record.jpegQualityLevel);
}

void HGeneralPresetServer::SetDefaults() {
  m_record = GeneralPresetRecord{};
  m_record.titleShowId = 1;
  m_record.titleShowName = 1;
  m_record.showHospitalName = 1;
  m_record.generalMinutes = 5;
  m_record.screenSaverEnabled = 1;
  m_record.screenSaverMinutes = 15;
  m_record.standbyMinutes = 30;
  m_record.examFlagB = 1;
  m_record.autoStartExam = 1;
  m_record.screenLayout = 2;
  m_record.cineSaveSeconds = 8.0f;
  m_record.cineSaveCycles = 8;
  m_record.generalChoiceE = 1;
  m_record.jpegQualityLevel = 2;
  m_record.operationLogEnabled = 1;
  m_record.fontSize = 2;
}

void HGeneralPresetServer::OnBlockRead() {
  for (const LoadCheck& c : kGeneralLoadChecks) {
    int32_t& v = At<int32_t>(&m_record, c.offset);
    if (v < c.min || v > c.max) v = c.replacement;
  }
  float& seconds = m_record.cineSaveSeconds;
  // Written as a negated test so that NaN, which fails both comparisons, is caught too: NaN, 0.5
  // and 75 all become 8.
  if (!(seconds >= 1.0f && seconds <= 60.0f)) seconds = 8.0f;
}

float& HGeneralPresetServer::CineSeconds() {
  float& f = m_record.cineSaveSeconds;
  // The stored value is corrected in place, so a query also repairs the record. NaN needs its own
  // case because std::max and std::min, with this order of arguments, would hand it through
  // unchanged.
  if (!(f >= kFewestCineSeconds && f <= kMostCineSeconds))
    f = std::isnan(f) ? 8.0f : std::min(std::max(f, kFewestCineSeconds), kMostCineSeconds);
  return f;
}

void HGeneralPresetServer::OnMail(HMessage& r) {
  const uint16_t p = r.param;
  const auto data = static_cast<int32_t>(r.data);
  if (r.mailId == MAIL_GENERAL_RECORD) {
    auto* in = reinterpret_cast<GeneralPresetRecord*>(r.data);
    if (!in) return;
    // Param 24 copies the record out; 20 and 1 both take a whole record and save it, and 1 also
    // passes on the JPEG level. The values are taken as sent, without the limits the field mails
    // apply.
    if (p == 24) {
      *in = m_record;
    } else if (p == 20 || p == 1) {
      m_record = *in;
      if (p == 1) SetJpegQualityLevel(m_record.jpegQualityLevel);
      Save();
    } else if (p == 2) {
      // Only the result-window and picture fields, screenLayout .. generalChoiceF.
      const size_t from = offsetof(G, screenLayout), to = offsetof(G, generalChoiceF) + sizeof(int32_t);
      // This copies a run of bytes and so depends on the order of the members: one declared
      // between screenLayout and generalChoiceF is included without further change here. The added
      // sizeof takes in generalChoiceF itself.
      std::memcpy(reinterpret_cast<uint8_t*>(&m_record) + from, reinterpret_cast<const uint8_t*>(in) + from, to - from);
      Save();
    }
    return;
  }
  if (r.mailId == MAIL_GENERAL_CINE_SECONDS) {
    float& f = m_record.cineSaveSeconds;
    if (IsSetOp(p)) {
      const auto* in = reinterpret_cast<const float*>(r.data);
      float v = in ? *in : 0.0f;
      // The new length arrives by address; a null one counts as 0 and is raised to
      // kFewestCineSeconds, and NaN becomes 1. The change stays in memory, as no save follows.
      f = std::isnan(v) ? 1.0f : std::min(std::max(v, kFewestCineSeconds), kMostCineSeconds);
    } else if (IsQueryOp(p)) {
      // The address goes back because an integer result would lose the fraction. It points into
      // the record, so later changes show through it.
      r.result = reinterpret_cast<intptr_t>(&CineSeconds());
    }
    return;
  }
  if (r.mailId == MAIL_GENERAL_CINE_RECORD) {
    // A live cine's four lengths: seconds back, seconds ahead, ECG loops
    // back, loops ahead. The record keeps one length in time and one in
    // loops, those of a cine taken back from the press (as they are a frozen
    // cine's review range); one recorded from the press runs until the
    // second press, at most the longest length each setting allows.
    if (IsQueryOp(p) && r.data) {
      auto* lengths = reinterpret_cast<int32_t*>(r.data);
      // Rounded to whole seconds, halves upwards: 7.5 gives 8 and 7.4 gives 7. The caller's buffer
      // needs room for four int32_t.
      lengths[0] = static_cast<int32_t>(std::lround(CineSeconds()));
      lengths[1] = static_cast<int32_t>(kMostCineSeconds);
      lengths[2] = std::clamp(m_record.cineSaveCycles, kFewestCineCycles, kMostCineCycles);
      lengths[3] = kMostCineCycles;
    }
    r.result = 1;
    return;
  }
  if (r.mailId == MAIL_GENERAL_PACKED) {
    // Two flags travel in one number, the high one in the upper 16 bits: 1 and 1 give 65537.
    if (IsQueryOp(p)) r.result = m_record.packedHigh * 65536 + m_record.packedLow;
    return;
  }
  // Field mails change the record in memory without saving it; among the mails handled in this
  // method only the record mail saves.
  for (const GeneralFieldMail& m : kGeneralMails) {
    if (m.mail != r.mailId) continue;
    switch (m.op) {
      case G_FLAG: {
        uint8_t& f = At<uint8_t>(&m_record, m.offset);
        // A step works on the value the caller sends, not on the stored flag, and stores nothing:
        // data 0 gives 1, anything else 0. Keeping the new value takes a separate set mail.
        if (IsNextOp(p) || IsPrevOp(p)) r.result = data == 0 ? 1 : 0;
        else if (IsSetOp(p)) f = data != 0 ? 1 : 0;
        else if (IsQueryOp(p)) r.result = f;
        break;
      }
      case G_FLAG_RANGE: {
        uint8_t& f = At<uint8_t>(&m_record, m.offset);
        // Steps stop at the ends instead of toggling: up from -1 gives 0 and from 0 or 1 gives 1;
        // down from 2 gives 1 and from 1 gives 0. A negative set value clears the flag, where
        // G_FLAG would set it.
        if (IsNextOp(p)) r.result = data == -1 ? 0 : 1;
        else if (IsPrevOp(p)) r.result = data >= 2 ? 1 : 0;
        else if (IsSetOp(p)) f = data > 0 ? 1 : 0;
        else if (IsQueryOp(p)) r.result = f;
        break;
      }
      case G_COMMENT_FLAG: {
        uint8_t& f = At<uint8_t>(&m_record, m.offset);
        if (IsSetOp(p)) {
          f = data != 0 ? 1 : 0;
        } else if (IsQueryOp(p)) {
          if (f > 1) f = 0;
          r.result = f;
        }
        break;
      }
      case G_UNBOUNDED: {
        int32_t& v = At<int32_t>(&m_record, m.offset);
        if (IsNextOp(p)) r.result = data + 1;
        else if (IsPrevOp(p)) r.result = std::max(data - 1, 0);
        else if (IsSetOp(p)) v = std::max(data, 0);
        else if (IsQueryOp(p)) r.result = v;
        break;
      }
      case G_LOG: {
        int32_t& v = At<int32_t>(&m_record, m.offset);
        if (p == 24) r.result = v;
        else if (p == 20) v = data;
        break;
      }
      case G_RANGE:
      case G_LAYOUT:
      case G_JPEG: {
        int32_t& v = At<int32_t>(&m_record, m.offset);
        if (IsNextOp(p)) {
          // Again computed from the caller's value, and held at the limits: for standbyMinutes, up
          // from 60 stays 60 and down from 30 stays 30.
          r.result = data + 1 > m.max ? m.max : data + 1;
        } else if (IsPrevOp(p)) {
          r.result = data - 1 < m.min ? m.min : data - 1;
        } else if (IsSetOp(p)) {
          v = Clamp(data, m.min, m.max);
          if (m.op == G_JPEG) SetJpegQualityLevel(v);
        } else if (IsQueryOp(p)) {
          // A query also writes the clamped value back, which puts right a record mail that
          // brought in something out of range.
          v = Clamp(v, m.min, m.max);
          // The result window always takes its smallest layout.
          r.result = m.op == G_LAYOUT ? 2 : v;
        }
        break;
      }
    }
    return;
  }
  HFieldTableServer::OnMail(r);
}

// ---------------------------------------------------------------- system

namespace {

enum SystemOp : uint8_t { S_FLAG, S_NEAREST, S_ZERO_OUTSIDE, S_UNLIMITED, S_WRAP };

struct SystemFieldMail {
  int32_t mail;
  size_t offset;
  SystemOp op;
  bool wide16;
  int32_t min, max;
};

// The limits take effect for S_NEAREST, S_ZERO_OUTSIDE and S_WRAP. S_UNLIMITED stores what it
// gets, and frozenImageTool is brought into 0..3 by OnBlockRead.
const SystemFieldMail kSystemMails[] = {
    {1141, offsetof(S, defaultSpecies), S_NEAREST, false, 0, 5},
    {23654, offsetof(S, probeStartFlag), S_FLAG, false, 0, 1},
    {23655, offsetof(S, frozenImageTool), S_UNLIMITED, false, 0, 3},
    {23656, offsetof(S, steeringIndependent), S_ZERO_OUTSIDE, false, 0, 1},
    {23657, offsetof(S, steerAutoInvert), S_FLAG, false, 0, 1},
    {23596, offsetof(S, systemChoiceA), S_NEAREST, false, 0, 1},
    {23664, offsetof(S, systemChoiceB), S_WRAP, true, 0, 2},
    {23665, offsetof(S, zoomMode), S_NEAREST, false, 0, 1},
    {23666, offsetof(S, systemChoiceC), S_WRAP, false, 0, 1},
    {23667, offsetof(S, wideViewAxis), S_FLAG, false, 0, 1},
};

}  // namespace

HSystemPresetServer::HSystemPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HFieldTableServer(parent, objectId, serverId, &m_record, kSystemFields, std::size(kSystemFields)) {
  Open("SYSTEM_DATA", "System.PSD");
}

void HSystemPresetServer::SetDefaults() {
  m_record = SystemPresetRecord{};
  m_record.defaultProbe = FirstInstalledProbe();
  m_record.systemChoiceB = 1;
}

void HSystemPresetServer::OnBlockRead() {
  std::vector<int32_t> probes;
  GetPodProbeList(probes);
  // A stored probe that is no longer in the pod list gives way to the first listed one, or to the
  // fallback id when the list is empty.
  if (std::find(probes.begin(), probes.end(), static_cast<int32_t>(m_record.defaultProbe)) == probes.end())
    m_record.defaultProbe = FirstInstalledProbe();
  // The repairs follow the rules in kSystemMails: the nearest limit for the clamped members, zero
  // for S_ZERO_OUTSIDE and S_WRAP. A loaded zoomMode of 5 becomes 1, a systemChoiceB of 5 becomes
  // 0.
  m_record.defaultSpecies = Clamp(m_record.defaultSpecies, 0, 5);
  m_record.frozenImageTool = Clamp(m_record.frozenImageTool, 0, 3);
  if (m_record.steeringIndependent < 0 || m_record.steeringIndependent > 1) m_record.steeringIndependent = 0;
  m_record.systemChoiceA = Clamp(m_record.systemChoiceA, 0, 1);
  if (m_record.systemChoiceB < 0 || m_record.systemChoiceB > 2) m_record.systemChoiceB = 0;
  m_record.zoomMode = Clamp(m_record.zoomMode, 0, 1);
  if (m_record.systemChoiceC < 0 || m_record.systemChoiceC > 1) m_record.systemChoiceC = 0;
}

void HSystemPresetServer::OnMail(HMessage& r) {
  const uint16_t p = r.param;
  const auto data = static_cast<int32_t>(r.data);
  switch (r.mailId) {
    case MAIL_SYSTEM_RECORD: {
      auto* in = reinterpret_cast<SystemPresetRecord*>(r.data);
      if (!in) return;
      if (p == 24) *in = m_record;
      else if (p == 20) {
        m_record = *in;
        Save();
      }
      return;
    }
    case MAIL_SYSTEM_DEFAULT_PROBE:
      if (IsSetOp(p)) {
        // The low 16 bits are taken as the id and saved at once, unlike the table fields. The pod
        // list is not consulted here; OnBlockRead does that after a load.
        m_record.defaultProbe = static_cast<int16_t>(data & 0xFFFF);
        Save();
      } else if (IsQueryOp(p)) {
        r.result = m_record.defaultProbe;
      }
      return;
    case MAIL_PRESET_SAVE: SaveAndAnnounce(*this); return;
    default: break;
  }
  for (const SystemFieldMail& m : kSystemMails) {
    if (m.mail != r.mailId) continue;
    if (m.op == S_FLAG) {
      uint8_t& f = At<uint8_t>(&m_record, m.offset);
      // Steps turn the stored flag over, whatever data holds, and give no result.
      if (IsNextOp(p) || IsPrevOp(p)) f = f ? 0 : 1;
      else if (IsSetOp(p)) f = data != 0 ? 1 : 0;
      else if (IsQueryOp(p)) r.result = f;
      return;
    }
    int32_t v = m.wide16 ? At<int16_t>(&m_record, m.offset) : At<int32_t>(&m_record, m.offset);
    if (IsQueryOp(p)) {
      r.result = v;
      return;
    }
    // A set cuts data to 16 bits for 16-bit and S_WRAP members, so 65537 becomes 1. Params that
    // are none of step, set or query change nothing.
    if (IsNextOp(p)) v += 1;
    else if (IsPrevOp(p)) v -= 1;
    else if (IsSetOp(p)) v = (m.wide16 || m.op == S_WRAP) ? static_cast<int16_t>(data & 0xFFFF) : data;
    else return;
    // S_WRAP goes to 0 from either side: a step up takes systemChoiceB from 2 to 0, and a step
    // down from 0 stays at 0.
    if (m.op == S_NEAREST) v = Clamp(v, m.min, m.max);
    else if ((m.op == S_ZERO_OUTSIDE || m.op == S_WRAP) && (v < m.min || v > m.max)) v = 0;
    if (m.wide16) At<int16_t>(&m_record, m.offset) = static_cast<int16_t>(v);
    else At<int32_t>(&m_record, m.offset) = v;
    return;
  }
  HFieldTableServer::OnMail(r);
}
