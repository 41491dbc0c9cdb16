// The general, system, other, locale, law, peripheral and biopsy guide stores.
#include <array>
#include <cstring>

#include "PresetFixture.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HOtherPresetServer.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

class SettingsStores : public PresetFixture {
 protected:
  // Replaces one 4-byte record of a store's file and starts again.
  void PatchRecord(HDataServerBase* store, uint32_t tag, uint32_t value) {
    const std::string path = DataPath(store);
    std::string bytes = root.ReadFile(path);
    for (size_t i = 60; i + 12 <= bytes.size(); ++i) {
      if (GetLE32(reinterpret_cast<const uint8_t*>(&bytes[i])) == tag && GetLE32(reinterpret_cast<const uint8_t*>(&bytes[i + 4])) == 4) {
        PutLE32(reinterpret_cast<uint8_t*>(&bytes[i + 8]), value);
        break;
      }
    }
    // The checksum covers everything after it.
    uint32_t sum = 0;
    for (size_t i = 60; i < bytes.size(); ++i) sum += static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * ((i - 60) % 4));
    PutLE32(reinterpret_cast<uint8_t*>(&bytes[56]), sum);
    root.WriteFile(path, bytes);
  }
};

struct FieldCase {
  int32_t object, mail;
  uint16_t param;
  intptr_t data;
  intptr_t expected;  // the answer, or the field's value after a set
};

TEST_F(SettingsStores, FieldMailsKeepTheirRanges) {
  Start();
  const FieldCase cases[] = {
      {GENERAL_STORE_ID, 23588, 20, 20, 30},  {GENERAL_STORE_ID, 23588, 20, 75, 60},
      {GENERAL_STORE_ID, 23584, 16, 60, 60},  {GENERAL_STORE_ID, 23584, 17, 5, 5},
      {GENERAL_STORE_ID, 23580, 0, 2, 2},     {GENERAL_STORE_ID, 23580, 1, 0, 0},
      {GENERAL_STORE_ID, 23585, 0, -1, 0},    {GENERAL_STORE_ID, 23585, 1, 2, 1},
      {GENERAL_STORE_ID, 23578, 20, 7, 3},    {GENERAL_STORE_ID, 23583, 20, -4, 0},
      {OTHER_STORE_ID, 23623, 20, 12345, 1200}, {OTHER_STORE_ID, 23623, 20, 19200, 19200},
      {OTHER_STORE_ID, 23628, 20, -3, 1},     {OTHER_STORE_ID, 23628, 20, 9, 2},
      {OTHER_STORE_ID, 23628, 17, 0, 1},      {OTHER_STORE_ID, 23625, 20, -1, 0},
      {OTHER_STORE_ID, 23627, 16, 5, 5},      {OTHER_STORE_ID, 23627, 17, 0, 0},
      {SYSTEM_STORE_ID, 23664, 20, 2, 2},     {SYSTEM_STORE_ID, 23664, 16, 0, 0},
      {SYSTEM_STORE_ID, 23664, 17, 0, 0},     {SYSTEM_STORE_ID, 1141, 20, 9, 5},
      {SYSTEM_STORE_ID, 23656, 20, 4, 0},     {SYSTEM_STORE_ID, 23655, 20, 9, 9},
  };
  for (const FieldCase& c : cases) {
    intptr_t answer = Mail(c.object, c.mail, c.param, c.data);
    if (c.param == 20 || c.param == 4 || (c.object == SYSTEM_STORE_ID && c.param != 9)) answer = Mail(c.object, c.mail, 24, 0);
    EXPECT_EQ(answer, c.expected) << c.object << " mail " << c.mail << " param " << c.param << " data " << c.data;
  }
  EXPECT_EQ(GetJpegQualityLevel(), 3);
  EXPECT_EQ(Mail(GENERAL_STORE_ID, 23576, 24, 0), 2);  // the layout query always answers 2
  GeneralPresetRecord g{};
  Mail(GENERAL_STORE_ID, MAIL_GENERAL_RECORD, 24, &g);
  g.packedHigh = 1;
  g.packedLow = 1;
  Mail(GENERAL_STORE_ID, MAIL_GENERAL_RECORD, 20, &g);
  EXPECT_EQ(Mail(GENERAL_STORE_ID, MAIL_GENERAL_PACKED, 24, 0), 65537);
  // The frozen-image tool is limited only when read back from the file.
  Mail(SYSTEM_STORE_ID, MAIL_PRESET_SAVE, 0, 0);
  Restart();
  EXPECT_EQ(Mail(SYSTEM_STORE_ID, 23655, 24, 0), 3);
}

// The four lengths of a live cine come from the stored cine settings: the
// seconds (whole, within their bounds) and the loops back from the press;
// ahead of it, the longest each setting allows. Only a query fills them.
TEST_F(SettingsStores, TheLiveCineLengthsFollowTheStoredCineSettings) {
  Start();
  struct Case {
    float seconds;
    int32_t cycles;
    std::array<int32_t, 4> lengths;
  };
  const Case cases[] = {{2.6f, 5, {3, 60, 5, 16}}, {60.0f, 16, {60, 60, 16, 16}}, {0.2f, 1, {1, 60, 1, 16}},
                        {75.0f, 20, {60, 60, 16, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    float seconds = c.seconds;
    Mail(GENERAL_STORE_ID, 23644, 20, &seconds);
    Mail(GENERAL_STORE_ID, 23645, 20, c.cycles);
    std::array<int32_t, 4> lengths{-7, -7, -7, -7};
    EXPECT_EQ(Mail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_RECORD, 24, lengths.data()), 1);
    EXPECT_EQ(lengths, c.lengths);
    std::array<int32_t, 4> untouched{-7, -7, -7, -7};
    EXPECT_EQ(Mail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_RECORD, 20, untouched.data()), 1);
    EXPECT_EQ(untouched, (std::array<int32_t, 4>{-7, -7, -7, -7}));
  }
  EXPECT_EQ(Mail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_RECORD, 24, 0), 1) << "no record to fill";
}

TEST_F(SettingsStores, OutOfRangeValuesReadFromFilesTakeTheirReplacements) {
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(21), Probe(22)});
  Start();
  HSystemServer* system = presets->GetSystemServer();
  PatchRecord(system->GetGeneralStore(), 0x804035, 20);       // standby minutes
  PatchRecord(system->GetOtherStore(), 0x804003, 12345);      // line speed
  PatchRecord(system->GetOtherStore(), 0x804006, 7);          // trackball speed
  PatchRecord(system->GetOtherStore(), 0x80400B, 0xFFFFFFFF); // touch-pad volume
  PatchRecord(system->GetOtherStore(), 0x804007, 9);          // video selection: not checked
  PatchRecord(system->GetOtherStore(), 0x804004, 0x00010002); // key volume: the low half
  PatchRecord(system->GetSystemStore(), 0x80400C, 99);        // a probe that is not installed
  PatchRecord(presets->GetLocaleStore(), 0x804001, 0);         // language
  PatchRecord(presets->GetLocaleStore(), 0x804004, 80);        // time zone
  PatchRecord(presets->GetLocaleStore(), 0x804002, 1);         // time format
  PatchRecord(system->GetLawStore(), 0x804001, 5);
  Restart();
  system = presets->GetSystemServer();
  EXPECT_EQ(system->GetGeneralStore()->Record().standbyMinutes, 30);
  EXPECT_EQ(system->GetOtherStore()->Record().lineSpeed, 1200);
  EXPECT_EQ(system->GetOtherStore()->Record().trackballSpeed, 1);
  EXPECT_EQ(system->GetOtherStore()->Record().touchpadVolume, 1);
  EXPECT_EQ(system->GetOtherStore()->Record().videoSelection, 9);
  EXPECT_EQ(Mail(OTHER_STORE_ID, 596, 24, 0), 2);
  EXPECT_EQ(system->GetOtherStore()->Record().keyVolume, 2);
  EXPECT_EQ(system->GetSystemStore()->Record().defaultProbe, 21);
  EXPECT_EQ(presets->GetLocaleStore()->Record().language, 1);
  EXPECT_EQ(presets->GetLocaleStore()->Record().timeZone, 56);
  EXPECT_EQ(presets->GetLocaleStore()->Record().timeFormat, 2);
  EXPECT_EQ(Mail(LAW_STORE_ID, MAIL_LAW_QUERY, 0, 0), 0);
  Mail(LAW_STORE_ID, MAIL_LAW_SET, 0, 5);
  EXPECT_EQ(Mail(LAW_STORE_ID, MAIL_LAW_QUERY, 0, 0), 0);
}

// The preset screens pick their layout by the language of the locale record
// in force: the index follows each record the store takes, and the file's
// record at the next start.
TEST_F(SettingsStores, TheLanguageIndexIsTheLanguageOfTheLocaleRecordInForce) {
  Start();
  EXPECT_EQ(CurrentLanguageIndex(), 1);
  Locale_Preset_Data locale;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, &locale);
  locale.language = 5;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, &locale);
  EXPECT_EQ(CurrentLanguageIndex(), 5);
  Restart();
  EXPECT_EQ(CurrentLanguageIndex(), 5);
  locale.language = 1;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, &locale);
  EXPECT_EQ(CurrentLanguageIndex(), 1);
}

TEST_F(SettingsStores, TheLocaleLogoTravelsWithItsSizeAndAMissingOneFallsBack) {
  Start();
  Locale_Preset_Data locale;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, &locale);
  std::vector<uint32_t> pixels(100 * 50, 0x00112233);
  locale.logo = std::make_unique<HImage>(100, 50, pixels.data());
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, &locale);
  ProgramResult r = ReadPsd(root.Host(DataPath(presets->GetLocaleStore())));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("00804012 = 00640032" + std::string("33221100")), std::string::npos);
  Restart();
  const auto* logo = reinterpret_cast<const HImage*>(Mail(LOCALE_STORE_ID, MAIL_LOCALE_LOGO, 0, 0));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetWidth(), 100);
  EXPECT_EQ(logo->GetPixels()[4999], 0x00112233u);
  // Neighbouring choices are answered without a change.
  EXPECT_EQ(Mail(LOCALE_STORE_ID, MAIL_LOCALE_TIME_FORMAT, 16, 0), 2);
  EXPECT_EQ(Mail(LOCALE_STORE_ID, MAIL_LOCALE_TIME_FORMAT, 16, 2), 0);
  HMessage dateFormat(&sender, LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, 16, 0, 0, 2);
  presets->GetLocaleStore()->OnMail(dateFormat);
  EXPECT_EQ(dateFormat.result, 2);
}

TEST_F(SettingsStores, ThePeripheralRecordKeepsItsServices) {
  Start();
  const HPrinterPresetServer& peri = *presets->GetPeriAndNetStore()->GetPrinterStore();
  EXPECT_EQ(peri.Word(PERI_SERVICE_COUNT), 1);
  EXPECT_EQ(GetLE32(peri.Data() + kPrintServicesOffset + 436), 2100u);
  EXPECT_EQ(Mail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0), 1);
  // A report print service cannot be the current one.
  EXPECT_EQ(Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 13, 0), -1);
  EXPECT_EQ(Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 13, 0), -1);
  std::vector<uint8_t> entry(4 + kPrintServiceSize, 0);
  PutLE32(entry.data(), 3);
  PutLE32(entry.data() + 4, 1);  // digital image print
  entry[4 + SERVICE_ENABLED] = 1;
  Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 11, entry.data());
  Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 11, entry.data());
  EXPECT_EQ(peri.Word(PERI_SERVICE_COUNT), 2);
  EXPECT_EQ(Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 13, 3), 1);
  EXPECT_EQ(Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 13, 0), 3);
  // Part 2 gives two words and takes four.
  std::vector<uint8_t> buffer(kPeriPresetSize, 0xEE);
  Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 2, buffer.data());
  EXPECT_EQ(GetLE32(buffer.data()), 5u);
  EXPECT_EQ(buffer[8], 0xEE);
  Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 6, std::vector<uint8_t>(kPeriPresetSize, 2).data());
  Restart();
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetPrinterStore()->Word(PERI_CURRENT_RECORDER), 0);
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetPrinterStore()->Word(PERI_SERVICE_COUNT), 2);
}

TEST(PunctureRecord, TheRecordKeepsItsSlotsAndRefusesWhatItCannotHold) {
  HPuncturePresetSpec empty;
  empty.built = true;
  std::vector<uint8_t> bytes = HPuncturePreSubServer::SerializeRecord(empty);
  ASSERT_EQ(bytes.size(), 26u);
  HPuncturePresetSpec back;
  ASSERT_TRUE(HPuncturePreSubServer::ParseRecord(bytes.data(), bytes.size(), back));
  EXPECT_TRUE(back.built);
  EXPECT_TRUE(back.probes.empty());

  HPuncturePresetSpec one;
  one.built = true;
  one.probes.resize(1);
  one.probes[0].probeId = 9;
  one.probes[0].shelves.resize(1);
  one.probes[0].shelves[0].name = std::string(40, 'N');
  one.probes[0].shelves[0].thimbles.resize(1);
  one.probes[0].shelves[0].thimbles[0].factors[1].value = 1e30f;
  bytes = HPuncturePreSubServer::SerializeRecord(one);
  // 32 probe slots of 6 bytes and three bracket slots: one of 142 bytes, the others empty (140).
  ASSERT_EQ(bytes.size(), 26u + 32 * (6 + 3 * 140) + 2);
  ASSERT_TRUE(HPuncturePreSubServer::ParseRecord(bytes.data(), bytes.size(), back));
  ASSERT_EQ(back.probes.size(), 1u);
  EXPECT_EQ(back.probes[0].shelves[0].name, std::string(32, 'N'));
  EXPECT_EQ(back.probes[0].shelves[0].thimbles[0].factors[1].value, 1e30f);
  // A bracket count of 4 reads as none, and the slots are still skipped.
  PutLE16(&bytes[26 + 2], 4);
  ASSERT_TRUE(HPuncturePreSubServer::ParseRecord(bytes.data(), bytes.size(), back));
  EXPECT_TRUE(back.probes[0].shelves.empty());
  EXPECT_EQ(back.probes[0].selectedShelf, -1);
  // A record cut short is refused, and another key is ignored.
  EXPECT_FALSE(HPuncturePreSubServer::ParseRecord(bytes.data(), 200, back));
  bytes[2] = 'X';
  EXPECT_FALSE(HPuncturePreSubServer::ParseRecord(bytes.data(), bytes.size(), back));
}

TEST_F(SettingsStores, ARefreshKeepsTheUsersBracketAndValuesWithinNewLimits) {
  HPodProbeDirectory::GetInstance().SetProbeData({BiopsyProbe(4, {"B1"})});
  Start();
  HPuncturePresetSpec spec = *reinterpret_cast<const HPuncturePresetSpec*>(Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0));
  ASSERT_EQ(spec.probes.size(), 1u);
  spec.lineStyle = 2;
  spec.probes[0].shelves[0].thimbles[0].factors[0].value = 7.5f;
  spec.probes[0].shelves[0].thimbles[1].factors[2].value = 50.0f;  // above the limit
  Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SET, 4, &spec);
  HPodProbeDirectory::GetInstance().SetProbeData({BiopsyProbe(4, {"B1", "B2"})});
  Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_REFRESH, 0, 0);
  const auto& now = *reinterpret_cast<const HPuncturePresetSpec*>(Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0));
  ASSERT_EQ(now.probes[0].shelves.size(), 2u);
  EXPECT_EQ(Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_LINE_STYLE, 0, 0), 2);
  EXPECT_EQ(now.probes[0].shelves[0].thimbles[0].factors[0].value, 7.5f);
  EXPECT_EQ(now.probes[0].shelves[0].thimbles[1].factors[2].value, 10.0f);
  EXPECT_EQ(now.probes[0].shelves[1].thimbles[0].factors[0].value, 5.0f);
  // Saved values come back after a restart, as loaded (unlimited) values.
  Restart();
  const auto& loaded = *reinterpret_cast<const HPuncturePresetSpec*>(Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0));
  EXPECT_EQ(loaded.probes[0].shelves[0].thimbles[0].factors[0].value, 7.5f);
}

}  // namespace
