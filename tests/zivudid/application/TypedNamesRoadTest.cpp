// Names typed on the window's keyboard, as a layout or the host's input
// method delivers them (SDL text input, UTF-8), reach the registration's
// fields in the code page of the installation's language and the archive as
// UTF-8, read back with sqlite3; a character the code page has not is
// refused with a message where it is typed, and nothing else is lost.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "PcKeyboard.h"
#include "ReportPrintout.h"
#include "TypedRegistration.h"
#include "PointerClick.h"
#include "SetupRoad.h"
#include "support/RunProgram.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

namespace fs = std::filesystem;

// One name typed into Last Name: how it is typed, what the field and the
// archive then hold (UTF-8), and the box a refused character brings.
struct TypedName {
  const char* typed;
  bool composed;  // committed by the host's input method, without keys
  const char* kept;
  const char* box;
};

class TypedNamesRoad : public AppFixture {
 protected:
  // The shipped drive C: its report templates and fonts print the report.
  TypedNamesRoad() : AppFixture(&WithShippedDriveC) {}
  ~TypedNamesRoad() override {
    // The shipped drive's display ends with the program, for the next case.
    app->ReleaseUiSources();
    StopDisplay();
  }
  std::string Sql(const std::string& command) const {
    const std::string db = root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB");
    if (!fs::exists(db)) return "";
    return RunProgram({"sqlite3", db, command}).out;
  }
  // Registers an animal with the ID and the last name typed on the keys,
  // then ends its exam; the name the field showed, as UTF-8.
  std::string RegisterTyped(const std::string& id, const TypedName& name) {
    std::string shown;
    RegistrationUser user(TypedRegistrationSteps(id, name.typed, name.composed, [&](HPatientInfoInputDialog* d) {
      shown = GetDBHost().LocalToUtf8(d->GetForm().lastName->GetText());
      return shown == name.kept && (!name.box || !boxes.shown.empty());
    }));
    Key(SDLK_i, kCtrl);
    EXPECT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }))
        << "field shows '" << shown << "'";
    return shown;
  }
  // The printed report of an animal registered with that typed name holds it
  // exactly.
  void ExpectInPrintedReport(const std::string& id, const TypedName& name) {
    EXPECT_EQ(RegisterTyped(id, name), name.kept);
    const std::string text = PrintedReportText(app, root, [&] { Key(SDLK_r, kCtrl); });
    EXPECT_NE(text.find(name.kept), std::string::npos) << text;
  }
  void TypeTable(const std::vector<TypedName>& names, const char* idPrefix) {
    int n = 0;
    for (const TypedName& name : names) {
      SCOPED_TRACE(name.typed);
      boxes.shown.clear();
      const std::string id = idPrefix + std::to_string(++n);
      EXPECT_EQ(RegisterTyped(id, name), name.kept);
      EXPECT_EQ(Sql("SELECT TAG_PatientsLastName FROM PatientBasicInfo WHERE TAG_PatientID = '" + id + "';"),
                std::string(name.kept) + "\n");
      if (name.box) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].find(name.box), std::string::npos) << boxes.shown[0];
      } else {
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0];
      }
      Key(SDLK_n, kCtrl);  // End Exam, for the next animal
    }
  }
};

TEST_F(TypedNamesRoad, WesternNamesTypedOnALayoutAreShownAndStoredExactlyAndCharactersBeyondItAreRefused) {
  ASSERT_TRUE(UntilLive());
  TypeTable({{"Smith-Jones", false, "Smith-Jones", nullptr},
             {"M\xC3\xBCller", false, "M\xC3\xBCller", nullptr},
             {"Zo\xC3\xA9", false, "Zo\xC3\xA9", nullptr},
             {"\xC3\x86r\xC3\xB8", false, "\xC3\x86r\xC3\xB8", nullptr},
             {"Bella \xE5\xB0\x8F", false, "Bella ", "U+5C0F"},
             {"\xE2\x82\xAC\xC5\x93uvre", false, "\xE2\x82\xAC\xC5\x93uvre", nullptr}},
            "VET-T");
  // The report's name column holds about eleven letters: two animals.
  ExpectInPrintedReport("VET-R1", {"M\xC3\xBCller-\xC3\x86r\xC3\xB8", false, "M\xC3\xBCller-\xC3\x86r\xC3\xB8", nullptr});
  Key(SDLK_n, kCtrl);
  ExpectInPrintedReport("VET-R2", {"Zo\xC3\xA9 Smith", false, "Zo\xC3\xA9 Smith", nullptr});
}

// Chinese is chosen on Setup's General page; names then come from the host's
// input method as committed text, or from a layout's keys. The Chinese code
// page holds every character: the Latin letters GBK lacks and the
// ideographs beyond the first plane take four bytes and are kept whole.
TEST_F(TypedNamesRoad, ChineseNamesFromTheInputMethodAreShownAndStoredExactlyOnceChineseIsChosen) {
  using namespace SetupRoad;
  LanguageBack back;
  ASSERT_TRUE(UntilLive());
  SetupUser setup(ChineseChosenSteps());
  Key(SDLK_g, kCtrl);  // Setup, until the user leaves it
  ASSERT_TRUE(Eventually([&] { return setup.done == 5u && !FindObjectById(SETUP_TREE_DIALOG_ID); }));
  ASSERT_TRUE(Eventually([] { return CurrentLanguageCode() == 13; }));
  TypeTable({{"\xE5\xB0\x8F\xE7\x99\xBD", true, "\xE5\xB0\x8F\xE7\x99\xBD", nullptr},
             {"\xE5\xBC\xA0\xE4\xB8\x89", true, "\xE5\xBC\xA0\xE4\xB8\x89", nullptr},
             {"\xC3\x86r\xC3\xB8\xE7\x99\xBD", false, "\xC3\x86r\xC3\xB8\xE7\x99\xBD", nullptr},
             {"\xF0\xA0\x80\x80\xE5\xB0\x8F", true, "\xF0\xA0\x80\x80\xE5\xB0\x8F", nullptr},
             {"Zo\xC3\xA9\xF0\xA0\x80\x81", false, "Zo\xC3\xA9\xF0\xA0\x80\x81", nullptr}},
            "2027-");
  ExpectInPrintedReport("2027-9", {"\xC3\x86r\xC3\xB8\xE5\xB0\x8F\xE7\x99\xBD\xE5\xBC\xA0\xE4\xB8\x89", false,
                                   "\xC3\x86r\xC3\xB8\xE5\xB0\x8F\xE7\x99\xBD\xE5\xBC\xA0\xE4\xB8\x89", nullptr});
}

}  // namespace
