/*
 * Keeps two preset stores, the locale and the regulation type, each answering mails from values in
 * memory and exchanging them with its file as tagged records. A store sets defaults, loads its
 * file over them, and uses OnBlockRead to bring values into range. In the locale store a change to
 * a format field is followed by ApplyFormat, which carries the record into the one shared
 * HDateFormat and publishes it. Most set mails change memory only, while the whole-record mail and
 * the regulation mail also save.
 */
#include "zivudid/application/preset/HLocalePresetServer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/Maintenance/HMaintMails.h"

namespace {

// Written only by the locale store's constructor and the whole-record mail, so
// CurrentLanguageIndex keeps its value when MAIL_LOCALE_LANGUAGE_FIELD changes the record.
std::atomic<int32_t> g_language{1};

// These numbers identify records in the stored file; a changed number would leave records already
// written under the old one unmatched.
enum LocaleTag : uint32_t {
  TAG_HOSPITAL = 0x804000,
  TAG_LANGUAGE = 0x804001,
  TAG_TIME_FORMAT = 0x804002,
  TAG_TIME_ZONE = 0x804004,
  TAG_FACTORY = 0x804005,
  TAG_SKIN = 0x804006,
  TAG_DATE_FORMAT = 0x804007,
  TAG_DATE_OPTION = 0x804008,
  TAG_PATTERN = 0x804009,
  TAG_REGION = 0x80400A,
  TAG_ADDRESS = 0x80400B,
  TAG_TELEPHONE = 0x80400C,
  TAG_FAX = 0x80400D,
  TAG_WEBSITE = 0x80400E,
  TAG_LOCATION = 0x80400F,
  TAG_DIRECTOR = 0x804010,
  TAG_ASSOCIATE = 0x804011,
  TAG_LOGO = 0x804012,
};

using L = Locale_Preset_Data;
// The array behind field must hold width + 1 bytes, because ReadText also clears the place of the
// terminator. An accessor is used since the arrays differ in length and therefore in type.
struct TextField {
  uint32_t tag;
  char* (*field)(L&);
  uint32_t width;  // the characters kept, without the NUL
};
// In the order they are written.
const TextField kTexts[] = {
    {TAG_HOSPITAL, [](L& r) { return r.hospitalName; }, 128}, {TAG_ADDRESS, [](L& r) { return r.address; }, 1024},
    {TAG_TELEPHONE, [](L& r) { return r.telephone; }, 16},    {TAG_FAX, [](L& r) { return r.fax; }, 16},
    {TAG_WEBSITE, [](L& r) { return r.website; }, 1024},      {TAG_DIRECTOR, [](L& r) { return r.director; }, 64},
    {TAG_ASSOCIATE, [](L& r) { return r.associate; }, 64},
};

struct NumberField {
  uint32_t tag;
  int32_t L::*member;
};
// Plain four-byte fields of the record. The factory state is a member of the server and the date
// option takes one byte, so both are handled outside this table.
const NumberField kNumbers[] = {
    {TAG_LANGUAGE, &L::language}, {TAG_REGION, &L::region},         {TAG_SKIN, &L::skinStyle},
    {TAG_TIME_FORMAT, &L::timeFormat}, {TAG_DATE_FORMAT, &L::dateFormat},
};

bool WriteNumber(HIOBuffer& s, uint32_t tag, int32_t v) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(v));
  return WritePresetRecord(s, tag, 4, b);
}

// Sets the text from a record, keeping at most width characters; the rest of
// a longer record is skipped.
bool ReadText(HIOBuffer& s, uint32_t length, char* field, uint32_t width) {
  // For a hospital name record of 200 bytes, take is 128 and the other 72 are skipped, which
  // leaves the stream at the next record.
  uint32_t take = std::min(length, width);
  // Clearing width + 1 bytes first guarantees a terminator and removes the tail of a longer
  // earlier text.
  std::memset(field, 0, width + 1);
  if (take && !ReadPresetBytes(s, take, field)) return false;
  return length == take || SkipPresetRecord(s, length - take);
}

// strncpy adds no terminator when the source fills the width; the extra cleared byte supplies it.
// A null source empties the field.
void CopyText(char* to, size_t width, const char* from) {
  std::memset(to, 0, width + 1);
  if (from) std::strncpy(to, from, width);
}

}  // namespace

int32_t CurrentLanguageIndex() { return g_language.load(); }

// Written by hand because the unique_ptr logo cannot be copied. A new member must be added here
// too, or the copy constructor and SetDefaults will miss it.
Locale_Preset_Data& Locale_Preset_Data::operator=(const Locale_Preset_Data& o) {
  if (this == &o) return *this;
  language = o.language;
  region = o.region;
  timeFormat = o.timeFormat;
  dateFormat = o.dateFormat;
  dateOption = o.dateOption;
  std::memcpy(datePattern, o.datePattern, sizeof datePattern);
  spare = o.spare;
  timeZone = o.timeZone;
  skinStyle = o.skinStyle;
  std::memcpy(hospitalName, o.hospitalName, sizeof hospitalName);
  std::memcpy(address, o.address, sizeof address);
  std::memcpy(telephone, o.telephone, sizeof telephone);
  std::memcpy(fax, o.fax, sizeof fax);
  std::memcpy(website, o.website, sizeof website);
  std::memcpy(location, o.location, sizeof location);
  std::memcpy(director, o.director, sizeof director);
  std::memcpy(associate, o.associate, sizeof associate);
  // A missing source logo becomes an empty image, so logo is not null after an assignment;
  // WriteOwnRecords and the logo mail dereference it without a test. The former image is destroyed
  // here, which ends any address of it handed out earlier.
  logo = std::make_unique<HImage>(o.logo ? *o.logo : HImage());
  picture = o.picture;
  return *this;
}

void Locale_Preset_Data::SetDefaults() {
  Locale_Preset_Data fresh;
  *this = fresh;
  skinStyle = 1;
}

// ---------------------------------------------------------------- locale

HLocalePresetServer::HLocalePresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("LOCALE_DATA");
  SetVersion(1);
  SetFolderName("Local\\");
  SetFileName("Local.PSD");
  // The order matters: defaults come first so that a field without a record in the file keeps its
  // default, and the format and g_language come after Load so that they take the loaded values.
  SetDefaults();
  Load();
  ApplyFormat();
  g_language = m_record.language;
}

void HLocalePresetServer::SetDefaults() {
  m_record.SetDefaults();
  // The record's own defaults leave language and region at 0, outside the ranges OnBlockRead
  // accepts, so real values are set here.
  m_record.language = 1;
  m_record.region = 29;
  std::strcpy(m_record.datePattern, "m d, y");
  m_record.timeZone = 56;
  // The maintenance server names the default logo picture.
  auto* path = reinterpret_cast<const char*>(SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_HOSPITAL_LOGO, MAINT_QUERY_PARAM, 0));
  if (path && *path) {
    HBmpIconFileParser parser;
    std::unique_ptr<HImage> picture(parser.Load(path));
    // Held apart from the record and not written to the file. The logo mail answers with it while
    // the record's logo is empty.
    if (picture) m_builtInLogo = *picture;
  }
}

// Each path that returns true consumes exactly length bytes, so the next record is read from its
// start; false means that reading or skipping failed.
bool HLocalePresetServer::ReadLogo(HIOBuffer& s, uint32_t length) {
  uint8_t wh[4] = {};
  if (length >= 4 && !ReadPresetBytes(s, 4, wh)) return false;
  const int64_t w = GetBE16(wh), h = GetBE16(wh + 2);
  const int64_t pixels = w * h;
  // A picture of 2 by 1 needs a length of 4 + 4 * 2 = 12. The pixel limit is tested before any
  // buffer is sized, and the 64-bit product cannot overflow even for 65535 by 65535.
  if (length >= 4 && w > 0 && h > 0 && pixels <= HImage::kMaxPixels && length == 4 + 4 * pixels) {
    std::vector<uint8_t> bytes(static_cast<size_t>(4 * pixels));
    if (!ReadPresetBytes(s, static_cast<uint32_t>(bytes.size()), bytes.data())) return false;
    std::vector<uint32_t> words(static_cast<size_t>(pixels));
    for (size_t i = 0; i < words.size(); ++i) words[i] = GetLE32(&bytes[4 * i]);
    m_record.logo = std::make_unique<HImage>(static_cast<int32_t>(w), static_cast<int32_t>(h), words.data());
    return true;
  }
  // An inconsistent logo record falls back to the site's logo picture.
  if (length > 4 && !SkipPresetRecord(s, length - 4)) return false;
  // A record too short for the size header has not been touched yet, so all of it is skipped.
  if (length < 4 && !SkipPresetRecord(s, length)) return false;
  // A logo stored with zero width and height also arrives here, with a length of 4 and nothing
  // left to skip.
  const char* folder = HEnvironmentConfig::Instance().GetValue("UserDefineHospitalLogo");
  if (folder && std::strlen(folder) >= 2) {
    std::string path = folder;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    // Trailing backslashes are gone by now, so "C:\Logos" and "C:\Logos\" give the same path.
    path += "\\HospitalLogo.bmp";
    HBmpIconFileParser parser;
    std::unique_ptr<HImage> picture(parser.Load(path.c_str()));
    if (picture) m_record.logo = std::move(picture);
  }
  // A missing or unreadable picture is not an error: the record keeps the logo it had and loading
  // goes on.
  return true;
}

bool HLocalePresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  for (const TextField& t : kTexts)
    if (t.tag == tag) return ReadText(s, length, t.field(m_record), t.width);
  if (tag == TAG_LOCATION) return ReadText(s, length, m_record.location, 64);
  // The pattern is written with 20 bytes but read with a width of 19; the last byte is the
  // terminator, which ReadText supplies itself.
  if (tag == TAG_PATTERN) return ReadText(s, length, m_record.datePattern, 19);
  if (tag == TAG_LOGO) return ReadLogo(s, length);
  int32_t* number = nullptr;
  for (const NumberField& n : kNumbers)
    if (n.tag == tag) number = &(m_record.*n.member);
  if (tag == TAG_TIME_ZONE) number = &m_record.timeZone;
  if (tag == TAG_FACTORY) number = &m_factoryState;
  // A number record of another length is not read in part but passed to the base class.
  if (number && length == 4) {
    uint8_t b[4];
    if (!ReadPresetBytes(s, 4, b)) return false;
    *number = static_cast<int32_t>(GetLE32(b));
    return true;
  }
  if (tag == TAG_DATE_OPTION && length >= 1) {
    uint8_t b = 0;
    if (!ReadPresetBytes(s, 1, &b)) return false;
    m_record.dateOption = b;
    return length == 1 || SkipPresetRecord(s, length - 1);
  }
  return HDataServerBase::ReadRecord(s, tag, length);
}

// Texts are written at their full fixed width, so a record's size does not depend on its content,
// and the reader restores the terminator.
bool HLocalePresetServer::WriteOwnRecords(HIOBuffer& s) {
  if (!WriteNumber(s, TAG_FACTORY, m_factoryState)) return false;
  for (const TextField& t : kTexts)
    if (!WritePresetRecord(s, t.tag, t.width, t.field(m_record))) return false;
  // The logo: width and height big-endian, then the pixels.
  const HImage& logo = *m_record.logo;
  const int32_t w = logo.GetWidth(), h = logo.GetHeight();
  const bool pixels = w >= 1 && h >= 1 && logo.GetPixels();
  // Without pixels the record is just the four-byte size header.
  std::vector<uint8_t> bytes(4 + (pixels ? 4 * static_cast<size_t>(w) * static_cast<size_t>(h) : 0));
  PutBE16(bytes.data(), static_cast<uint16_t>(std::max(w, 0)));
  PutBE16(bytes.data() + 2, static_cast<uint16_t>(std::max(h, 0)));
  if (pixels)
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) PutLE32(&bytes[4 + 4 * i], logo.GetPixels()[i]);
  if (!WritePresetRecord(s, TAG_LOGO, static_cast<uint32_t>(bytes.size()), bytes.data())) return false;
  if (!WritePresetRecord(s, TAG_LOCATION, 64, m_record.location)) return false;
  for (const NumberField& n : kNumbers)
    if (!WriteNumber(s, n.tag, m_record.*n.member)) return false;
  const auto option = static_cast<uint8_t>(m_record.dateOption);
  return WritePresetRecord(s, TAG_DATE_OPTION, 1, &option) && WritePresetRecord(s, TAG_PATTERN, 20, m_record.datePattern) &&
         WriteNumber(s, TAG_TIME_ZONE, m_record.timeZone);
}

// Values out of range are treated differently by field: language 18 falls back to 1, date format 7
// is clamped to 2, and time format 1 becomes 2 because only 0 and 2 are used.
void HLocalePresetServer::OnBlockRead() {
  Locale_Preset_Data& r = m_record;
  if (r.language < 1 || r.language > 17) r.language = 1;
  if (r.region < 1 || r.region > 30) r.region = 29;
  r.timeFormat = r.timeFormat <= 0 ? 0 : 2;
  r.dateFormat = std::min(std::max(r.dateFormat, 0), 2);
  r.dateOption = 0;
  if (r.timeZone < 0 || r.timeZone > 74) r.timeZone = 56;
}

// Has to run after a change to any field it copies, or the shared format keeps the old value.
// Receivers get the address of m_format itself, the same object MAIL_LOCALE_DATE_FORMAT_OBJECT
// answers with.
void HLocalePresetServer::ApplyFormat() {
  m_format.SetLanguage(m_record.language, m_record.region);
  m_format.SetTimeFormat(m_record.timeFormat);
  m_format.SetDateOrder(m_record.dateFormat);
  m_format.SetSeparator(m_record.dateOption);
  m_format.SetPattern(m_record.datePattern);
  m_format.SetTimeZone(m_record.timeZone);
  PublishMail(CLOCK_MAIL_FORMAT, 66, reinterpret_cast<intptr_t>(&m_format));
}

// The param selects the operation: 9 and 24 query, 4 and 20 set, and 0, 1, 16 and 17 step a value
// the caller supplies without touching the record. Several mails accept only some of these, and a
// new value comes in data for some mails and in result for others.
void HLocalePresetServer::OnMail(HMessage& r) {
  const uint16_t p = r.param;
  const auto data = static_cast<int32_t>(r.data);
  const bool query = p == 9 || p == 24, set = p == 4 || p == 20;
  Locale_Preset_Data& rec = m_record;
  switch (r.mailId) {
    case MAIL_LOCALE_LANGUAGE_QUERY: r.result = rec.language; return;
    case MAIL_LOCALE_DATE_FORMAT:
      // This mail works through result alone. A caller holding 1 gets 2 for param 16, and a
      // further step stays at 2; nothing is stored until param 20.
      if (query) r.result = rec.dateFormat;
      else if (p == 16) r.result = std::min<intptr_t>(r.result + 1, 2);
      else if (p == 17) r.result = std::max<intptr_t>(r.result - 1, 0);
      else if (p == 20) {
        rec.dateFormat = static_cast<int32_t>(r.result);
        ApplyFormat();
      }
      return;
    case MAIL_PRESET_SAVE: SaveAndAnnounce(*this); return;
    case MAIL_LOCALE_RECORD: {
      auto* in = reinterpret_cast<Locale_Preset_Data*>(r.data);
      if (!in) return;
      if (p == 20) {
        // The copy includes the logo, so the caller keeps ownership of its own record.
        rec = *in;
        PublishMail(MAIL_LOCALE_HOSPITAL_CHANGED, 65, reinterpret_cast<intptr_t>(rec.hospitalName));
        // Cleared before Save so that the file holds the new state.
        m_factoryState = 0;
        Save();
        g_language = rec.language;
        ApplyFormat();
      } else if (p == 24) {
        *in = rec;
      }
      return;
    }
    case MAIL_LOCALE_REGION:
      if (p == 20) {
        rec.region = data;
        ApplyFormat();
      } else if (p == 24) {
        r.result = rec.region;
      }
      return;
    case MAIL_LOCALE_SKIN:
      if (p == 20) rec.skinStyle = data;
      else if (p == 24) r.result = rec.skinStyle;
      return;
    case MAIL_LOCALE_DATE_OPTION:
      if (query) r.result = rec.dateOption;
      else if (p == 20) {
        rec.dateOption = static_cast<int32_t>(r.result);
        ApplyFormat();
      }
      return;
    case MAIL_LOCALE_DATE_PATTERN: {
      // Here result carries the caller's buffer in both directions; a query fills 20 bytes, so the
      // buffer must have that much room.
      auto* buffer = reinterpret_cast<char*>(r.result);
      if (!buffer) return;
      if (query) {
        std::memcpy(buffer, rec.datePattern, sizeof rec.datePattern);
      } else if (p == 20) {
        CopyText(rec.datePattern, 19, buffer);
        ApplyFormat();
      }
      return;
    }
    case MAIL_LOCALE_TIME_FORMAT:
      if (query) r.result = rec.timeFormat;
      else if (set) {
        rec.timeFormat = data;
        ApplyFormat();
      } else if (p == 0 || p == 1 || p == 16 || p == 17) {
        // With only two values, a step up and a step down both toggle: 0 gives 2, and anything
        // else gives 0.
        r.result = data == 0 ? 2 : 0;
      }
      return;
    case MAIL_LOCALE_TIME_ZONE:
      if (query) r.result = rec.timeZone;
      else if (set) {
        rec.timeZone = data;
        ApplyFormat();
      } else if (p == 0 || p == 16) {
        // Steps stop at the ends without wrapping: 74 stays 74, and below, 0 stays 0.
        r.result = std::min(data + 1, 74);
      } else if (p == 1 || p == 17) {
        r.result = std::max(data - 1, 0);
      }
      return;
    case MAIL_LOCALE_DATE_FORMAT_OBJECT: r.result = reinterpret_cast<intptr_t>(&m_format); return;
    case MAIL_LOCALE_HOSPITAL_NAME:
      if (set) {
        CopyText(rec.hospitalName, 128, reinterpret_cast<const char*>(r.data));
        PublishMail(MAIL_LOCALE_HOSPITAL_CHANGED, 65, reinterpret_cast<intptr_t>(rec.hospitalName));
      } else if (query) {
        r.result = reinterpret_cast<intptr_t>(rec.hospitalName);
      }
      return;
    // The text answers point into the live record, so the characters behind them change when the
    // record is next set.
    case MAIL_LOCALE_ADDRESS: r.result = reinterpret_cast<intptr_t>(rec.address); return;
    case MAIL_LOCALE_TELEPHONE: r.result = reinterpret_cast<intptr_t>(rec.telephone); return;
    case MAIL_LOCALE_FAX: r.result = reinterpret_cast<intptr_t>(rec.fax); return;
    case MAIL_LOCALE_WEBSITE: r.result = reinterpret_cast<intptr_t>(rec.website); return;
    case MAIL_LOCALE_LOCATION: r.result = reinterpret_cast<intptr_t>(rec.location); return;
    case MAIL_LOCALE_DIRECTOR: r.result = reinterpret_cast<intptr_t>(rec.director); return;
    case MAIL_LOCALE_ASSOCIATE: r.result = reinterpret_cast<intptr_t>(rec.associate); return;
    case MAIL_LOCALE_LOGO: {
      const HImage& logo = *rec.logo;
      const bool empty = !logo.GetPixels() || logo.GetWidth() <= 0 || logo.GetHeight() <= 0;
      r.result = reinterpret_cast<intptr_t>(empty ? &m_builtInLogo : rec.logo.get());
      return;
    }
    case MAIL_LOCALE_LANGUAGE_FIELD:
      if (p == 20) {
        rec.language = data;
        ApplyFormat();
      } else if (p == 24) {
        r.result = rec.language;
      }
      return;
    default: HDataServerBase::OnMail(r); return;
  }
}

// ---------------------------------------------------------------- law

namespace {
// The same number as the locale's TAG_LANGUAGE; the two do not meet because each store has its own
// file.
constexpr uint32_t kLawTag = 0x804001;
}

HLawCfgPresetServer::HLawCfgPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("LAW_DATA");
  SetVersion(1);
  SetFileName("Law.PSD");
  m_type = 0;
  Load();
  OnBlockRead();
}

bool HLawCfgPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kLawTag || length != 4) return HDataServerBase::ReadRecord(s, tag, length);
  uint8_t b[4];
  if (!ReadPresetBytes(s, 4, b)) return false;
  m_type = static_cast<int32_t>(GetLE32(b));
  return true;
}

bool HLawCfgPresetServer::WriteOwnRecords(HIOBuffer& s) { return WriteNumber(s, kLawTag, m_type); }

void HLawCfgPresetServer::OnBlockRead() {
  // An unknown type becomes 0 and is not clamped to the nearest, so 3 gives 0.
  if (m_type < 0 || m_type > 2) m_type = 0;
}

void HLawCfgPresetServer::OnMail(HMessage& r) {
  if (r.mailId == MAIL_LAW_QUERY) {
    r.result = m_type;
  } else if (r.mailId == MAIL_LAW_SET) {
    m_type = static_cast<int32_t>(r.data);
    // Checked before saving, so a request for type 5 is kept and stored as 0.
    OnBlockRead();
    Save();
  } else {
    HDataServerBase::OnMail(r);
  }
}
