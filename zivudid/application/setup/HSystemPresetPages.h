#pragma once
// The "Hospital Information", "General#02" and "Biopsy" tabs of the System
// Preset pane. Each page edits private copies of the records it fetched from
// the preset stores and writes nothing before "Apply" (or "OK" to the
// question when Setup leaves the pane); the copies outlive the tab's
// controls, so edits survive a switch of tabs.
#include <cstdint>
#include <memory>
#include <span>

#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HOtherPresetServer.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/HDateTime.h"

class HComboBox;
class HDateEditCtrl;
class HEditBox;
class HEditText;
class HGroupBox;
class HListView;
class HSpinBox;
class HTimeEditCtrl;

// One radio button of a group and the value the group stores for it.
struct HRadioChoice {
  int32_t id, x, y, width;
  const char* text;
  int32_t focus, value;
};

// The language table of the general page: what each entry of the language
// combo stores.
struct HPresetLanguage {
  const char* name;
  int32_t code, variant;
};
std::span<const HPresetLanguage> PresetLanguages();

// A descendant of an object by its object id, searched depth first.
HObject* SetupFindDescendant(HObject* object, int32_t id);

// UTC offset in minutes of a time-zone index 0..74 (0 outside the table).
int32_t TimeZoneOffsetMinutes(int32_t zone);
// The word mail 92 gives the system clock for a zone.
int32_t TimeZoneClockWord(int32_t zone);

// ------------------------------------------------------------- general

class HPageGeneralPreset : public HSystemPresetPage {
 public:
  enum : int32_t {
    kUnitGroup = 32794,
    kFontGroup = 32805,
    kScreenSaver = 32814,
    kDelay = 32815,
    kTrackball = 32820,
    kKeyVolume = 32822,
    kKeyLightness = 32824,
    kFreezeGroup = 32839,
    kLanguage = 32802,
    kDateFormatGroup = 32827,
    kTimeFormatGroup = 32832,
    kDateFrame = 32838,
    kTimeFrame = 32837,
    kDiscGroup = 32845,
    kSaveAreaGroup = 32900,
  };
  HPageGeneralPreset();
  ~HPageGeneralPreset() override;
  const char* GetClassName() const override { return "HPageGeneralPreset"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  bool IsPageModified() override;
  bool ApplyPage() override;
  void UpdatePage();

  HDateEditCtrl* DateEdit() const { return dateEdit; }
  HTimeEditCtrl* TimeEdit() const { return timeEdit; }
  const Locale_Preset_Data& EditedLocale() const { return m_locale; }
  const GeneralPresetRecord& EditedGeneral() const { return m_general; }

 private:
  void ReadDelay();
  void ShowDelay();
  void ChooseLanguage(int32_t index);
  void CheckFormats();
  bool ClockDiffers() const;
  void SetClockFromControls();
  void KeepHospitalTexts();
  int32_t StoredDiscOption();

  General_Preset_Data m_general{}, generalSaved{};
  Locale_Preset_Data m_locale, localeSaved;
  Other_Preset_Data m_other{}, otherSaved{};
  System_Preset_Data m_system{}, systemSaved{};
  // The file system the disc burns write (1 ISO 9660, 2 UDF), kept by the
  // peripheral presets.
  int32_t m_discOption = 1, discOptionSaved = 1;
  HDateFormat m_dateFormat{1, 29};
  HDateEditCtrl* dateEdit = nullptr;
  HTimeEditCtrl* timeEdit = nullptr;
  // The date and time last read from the two controls by Apply.
  HDate newDate;
  HTime newTime;
  HComboBox* m_languageBox = nullptr;
  HSpinBox* m_delay = nullptr;
  bool m_updating = false;
};

// ------------------------------------------------------------ hospital

class HPageLocalePreset : public HSystemPresetPage {
 public:
  enum : int32_t { kName = 32784, kAddress = 32782, kTelephone = 32783, kWebsite = 32780, kLocation = 32778 };
  HPageLocalePreset();
  const char* GetClassName() const override { return "HPageLocalePreset"; }
  void CreateContent() override;
  void ReleaseContent() override;
  bool IsPageModified() override;
  bool ApplyPage() override;
  void UpdatePage();
  const Locale_Preset_Data& EditedLocale() const { return m_locale; }

 private:
  // The edits' texts into the copy (the tab's controls exist only while shown).
  void ReadEdits();

  Locale_Preset_Data m_locale, localeSaved;
  HEditBox* m_name = nullptr;
  HEditBox* m_address = nullptr;
  HEditText* m_telephone = nullptr;
  HEditText* m_website = nullptr;
  HEditText* m_location = nullptr;
};

// -------------------------------------------------------------- biopsy

class HPagePuncturePreset : public HSystemPresetPage {
 public:
  enum : int32_t { kProbeList = 32891, kBracketList = 32892, kDotGroup = 32893, kLoadFactory = 32899 };
  HPagePuncturePreset();
  const char* GetClassName() const override { return "HPagePuncturePreset"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  bool IsPageModified() override;
  bool ApplyPage() override;
  bool LoadFactory() override;
  void UpdatePage();
  HListView* ProbeList() const { return m_probes; }
  HListView* BracketList() const { return m_brackets; }
  const HPuncturePresetSpec* Edited() const { return m_puncture.get(); }

 private:
  void FillProbes();
  void FillBrackets(int32_t probeId);
  void ChooseBracket();
  int32_t SelectedProbe() const;

  std::unique_ptr<HPuncturePresetSpec> m_puncture, punctureSaved;
  HListView* m_probes = nullptr;
  HListView* m_brackets = nullptr;
  HGroupBox* m_dots = nullptr;
};
