#pragma once
// The installation's locale (language, region, date and time formats, time
// zone, skin style and the hospital's identity with its logo; object 268,
// "Local\Local.PSD") and its regulation type (object 916, "Law.PSD").
#include <cstdint>
#include <memory>

#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"

// The locale record shared with the application shell. Copies carry their own logo.
struct Locale_Preset_Data {
  Locale_Preset_Data() : logo(std::make_unique<HImage>()) {}
  Locale_Preset_Data(const Locale_Preset_Data& o) { *this = o; }
  Locale_Preset_Data& operator=(const Locale_Preset_Data& o);
  // Every number 0 but the skin style 1, every text empty, a new empty logo.
  void SetDefaults();

  int32_t language = 0;
  int32_t region = 0;
  int32_t timeFormat = 0;
  int32_t dateFormat = 0;  // 0 year/month/day, 1 month/day/year, 2 day/month/year
  int32_t dateOption = 0;
  char datePattern[20] = {};
  int32_t spare = 0;
  int32_t timeZone = 0;
  int32_t skinStyle = 1;  // 0 classic, 1 capsule, 2 windows
  char hospitalName[129] = {};
  char address[1025] = {};
  char telephone[17] = {};
  char fax[17] = {};
  char website[1025] = {};
  char location[65] = {};
  char director[65] = {};
  char associate[65] = {};
  std::unique_ptr<HImage> logo;
  HImage picture;
};

enum HLocaleMail : int32_t {
  MAIL_LOCALE_LANGUAGE_QUERY = 31,
  MAIL_LOCALE_DATE_FORMAT = 51,
  MAIL_LOCALE_HOSPITAL_CHANGED = 618,
  MAIL_LOCALE_RECORD = 23599,
  MAIL_LOCALE_REGION = 23600,
  MAIL_LOCALE_SKIN = 23601,
  MAIL_LOCALE_DATE_OPTION = 23602,
  MAIL_LOCALE_DATE_PATTERN = 23603,
  MAIL_LOCALE_TIME_FORMAT = 23604,
  MAIL_LOCALE_TIME_ZONE = 23605,
  MAIL_LOCALE_DATE_FORMAT_OBJECT = 23606,
  MAIL_LOCALE_HOSPITAL_NAME = 23610,
  // The hospital's other texts, each answered by its address.
  MAIL_LOCALE_ADDRESS = 23611,
  MAIL_LOCALE_TELEPHONE = 23612,
  MAIL_LOCALE_FAX = 23613,
  MAIL_LOCALE_WEBSITE = 23614,
  MAIL_LOCALE_LOCATION = 23615,
  MAIL_LOCALE_DIRECTOR = 23616,
  MAIL_LOCALE_ASSOCIATE = 23617,
  MAIL_LOCALE_LOGO = 23618,
  MAIL_LOCALE_LANGUAGE_FIELD = 24065,
  MAIL_LAW_QUERY = 23597,
  MAIL_LAW_SET = 23598,
};

// The language number of the locale record in force (1 until the store
// applies one): the preset screens pick their per-language layout with it.
int32_t CurrentLanguageIndex();

class HLocalePresetServer : public HDataServerBase {
 public:
  HLocalePresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override;
  void SetDefaults() override;

  const Locale_Preset_Data& Record() const { return m_record; }
  // 1 until the whole record has been set by mail.
  int32_t GetFactoryState() const { return m_factoryState; }
  const HDateFormat& DateFormat() const { return m_format; }

 private:
  void ApplyFormat();
  bool ReadLogo(HIOBuffer& s, uint32_t length);

  Locale_Preset_Data m_record;
  HDateFormat m_format{1, 29};
  HImage m_builtInLogo;
  int32_t m_factoryState = 1;
};

class HLawCfgPresetServer : public HDataServerBase {
 public:
  HLawCfgPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override;
  void SetDefaults() override { m_type = 0; }
  int32_t GetType() const { return m_type; }

 private:
  int32_t m_type = 0;  // 0 "FDA", 1 "SFDA", 2 "CE"
};
