// The look at start-up: the colour groups and delegates built before and
// after the layout values, the layout file chosen by the maker, and the
// shipped layout file whose values and references must all resolve.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/HUISetup.h"
#include "zivudid/application/look/HImgStyleInfo.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// Each test builds a small drive C in a temporary root, writes a configuration there, loads it and
// then checks what the layout table, the colour library, the delegates or the image styles hold.
// Data runs one way: the configuration names an ini file, the loader fills a process-wide table,
// and the delegates take their colours from that table when they are created. So a test has to
// configure first, load next and create delegates last. Because the tables are singletons, the
// fixture empties those it uses before and after each test.
constexpr const char* kEnv = "C:\\Corbanite\\app\\exe\\envconfig.ini";
constexpr const char* kShipped = "C:\\Corbanite\\res\\layout\\LayoutInfo.ini";

// Reads a file of the source tree unchanged, in binary mode so that line ends stay as they are. A
// file that cannot be opened gives an empty string and no error, so a wrong path shows up only in
// the checks that follow.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class UISetup : public ::testing::Test {
 protected:
  // The root is a member, so it already exists when this body writes the layout file into it. The
  // file is merely put in place here; a test still has to name it through Configure before the
  // loader reads it.
  UISetup() {
    HEnvironmentConfig::Instance().Reset();
    HLayoutInfoFile::Instance().Clear();
    HProjectOption::GetInstance().SetString(PROJECT_OPTION_MANUFACTURER, "");
    root.WriteFile(kShipped, ReadSource("data/resources/res/layout/LayoutInfo.ini"));
  }
  ~UISetup() override {
    HEnvironmentConfig::Instance().Reset();
    HLayoutInfoFile::Instance().Clear();
    HProjectOption::GetInstance().SetString(PROJECT_OPTION_MANUFACTURER, "");
  }
  // Replaces the whole configuration file, so a second call in one test leaves none of the first
  // call's keys in it. The reset comes before the load so that the settings are read afresh from
  // the new file.
  void Configure(const std::string& lines) {
    root.WriteFile(kEnv, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile(kEnv);
    HEnvironmentConfig::Instance().Load();
  }
  static uint32_t Role(int32_t role, int32_t style) { return HColorRoleLib::Instance().GetColor(role, style); }
  static HLayoutInfoFile& Layout() { return HLayoutInfoFile::Instance(); }
  TempRoot root;
};

TEST_F(UISetup, TheMakerChoosesTheLayoutFileKey) {
  struct Case {
    const char* maker;
    const char* key;
  } cases[] = {
      {"quellmar", "LayoutInfo_QUELLMAR_P1"}, {"quellmar-vet 2", "LayoutInfo_QUELLMAR_P1"},
      {"Quellmar", "LayoutInfo"},             {"quellma", "LayoutInfo"},
      {"", "LayoutInfo"},                     {nullptr, "LayoutInfo"},
  };
  // The match is on a case-sensitive prefix: "quellmar-vet 2" still picks the maker's key, while
  // "Quellmar", the shorter "quellma", an empty name and null all fall back to the standard one.
  for (const Case& c : cases) EXPECT_STREQ(LayoutFileKey(c.maker), c.key) << (c.maker ? c.maker : "null");
}

TEST_F(UISetup, TwoPassesGiveColoursFromTheBuiltInValuesAndTheShippedFile) {
  Configure(std::string("LayoutInfo=") + kShipped + "\n");
  CreateUIDelegates();  // the layout table is still empty
  // Roles 1 and 8 of style 0 come from the layout table and are 0 while it is empty; role 1 of
  // style 1 has its colour already, so it does not depend on the table.
  EXPECT_EQ(Role(1, 0), 0u);
  EXPECT_EQ(Role(8, 0), 0u);
  EXPECT_EQ(Role(1, 1), 0x4C4E84u);
  HUIManager& ui = HUIManager::Instance();
  std::set<const HAbstractUIDelegate*> first;
  for (int32_t kind : RegisteredDelegateKinds()) first.insert(ui.GetDelegate(kind));

  // The loaded values do not reach colours built earlier; the delegates must be created again
  // afterwards for the roles to change.
  ASSERT_TRUE(LoadLayoutValues());
  CreateUIDelegates();
  // Built-in values the file leaves alone.
  EXPECT_EQ(Role(1, 0), 3823991u);
  EXPECT_EQ(Role(8, 0), 12175320u);
  // Values and references of the shipped file.
  EXPECT_EQ(Role(6, 0), 6581930u);   // Widget_Normal_LUBorderColor
  EXPECT_EQ(Role(12, 0), 5000268u);  // -> MENUITEMELEM_DISABLE_FONT_COLOR
  // The same number as role 6 above, which shows that a reference is stored as the value it names.
  EXPECT_EQ(Role(94, 2), 6581930u);  // ListView_LUBorder -> Widget_Normal_LUBorderColor
  EXPECT_EQ(Role(69, 1), 12175320u); // EditText_Normal_Font -> WIDGET_NORMAL_FONT_COLOR
  // The styles differ in roles 1-4 only.
  EXPECT_EQ(Role(1, 1), 0x4C4E84u);
  // 0x3A5977 is 3823991 in decimal, the colour style 0 has for this role; of the three styles,
  // only style 1 departs from it here.
  EXPECT_EQ(Role(1, 2), 0x3A5977u);
  EXPECT_EQ(Role(2, 2), 12175320u);
  EXPECT_EQ(g_dialogColorGroup, HColorRoleLib::Instance().GetGroup(0));
  EXPECT_EQ(g_imageColorGroup, HColorRoleLib::Instance().GetGroup(1));

  // 81 kinds, each with a delegate object of its own.
  const auto kinds = RegisteredDelegateKinds();
  EXPECT_EQ(kinds.size(), 81u);
  std::set<int32_t> distinctKinds(kinds.begin(), kinds.end());
  // The set drops duplicates, so an equal size proves that no kind is listed twice.
  EXPECT_EQ(distinctKinds.size(), 81u);
  std::set<const HAbstractUIDelegate*> second;
  for (int32_t kind : kinds) {
    ASSERT_NE(ui.GetDelegate(kind), nullptr) << kind;
    second.insert(ui.GetDelegate(kind));
  }
  // Counts distinct addresses: two kinds sharing one delegate would make this 80 or less.
  EXPECT_EQ(second.size(), 81u);
  // A kind without a delegate must answer null, not some default delegate.
  for (int32_t kind : {0, 1, 66, 74, 81, 92, 117}) EXPECT_EQ(ui.GetDelegate(kind), nullptr) << kind;
  // The touch screen adds the touch pads' look.
  for (int32_t kind : {82, 91, 98, 105, 112}) EXPECT_NE(ui.GetDelegate(kind), nullptr) << kind;
  std::unique_ptr<HWidget> w(ui.CreateWidget(26, 1, nullptr, 0, 0, 0, 20, 20, nullptr));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetKind(), 26);
  EXPECT_EQ(w->GetStyle(), 1);
}

// The program reads these keys from the file only; the shipped file gives
// each, and every reference names a key already known at its line.
TEST_F(UISetup, TheShippedFileSuppliesItsKeysAndEveryReferenceResolves) {
  const std::set<std::string> kScreenOverrides = {"MULTIBUTTONBAR_WIDTH",        "IMAGE_LIST_POSI_X",
                                                  "IMAGE_LIST_WIDTH",            "IMAGE_LIST_HEIGHT",
                                                  "MUF_SYS_RES_TOOLBAR_POSI_X",  "REVIEW_POSI_X",
                                                  "REVIEW_POSI_Y",               "REVIEW_BITMAP_WIDTH",
                                                  "REVIEW_BITMAP_HEIGHT"};
  // Installs the built-in values alone, so that the loop below can tell them from the keys the
  // file adds one by one.
  Layout().Apply(&InstallLayoutDefaults);
  HIniProfile ini;
  ASSERT_TRUE(ini.Load(kShipped));
  int keys = 0;
  for (const std::string& section : ini.GetSections()) {
    for (const std::string& key : ini.GetKeys(section.c_str())) {
      ++keys;
      const std::string text = ini.GetValue(section.c_str(), key.c_str());
      ASSERT_FALSE(text.empty()) << key;
      // Text made up only of digits and minus signs is a number, such as 1368; anything else, such
      // as WIDGET_NORMAL_FONT_COLOR, is taken as a reference.
      const bool number = text.find_first_not_of("-0123456789") == std::string::npos;
      if (!number) {
        EXPECT_TRUE(Layout().HasValue(text.c_str())) << key << " refers to " << text;
      }
      // A few values are set for this screen over their built-in default;
      // any other key named here would be a typo shadowing a default.
      if (!kScreenOverrides.count(key)) {
        // Has to run before SetValue below, which makes the key known. It therefore also catches a
        // key given again in a later section.
        EXPECT_FALSE(Layout().HasValue(key.c_str())) << key << " has a built-in value already";
      }
      int32_t v = 0;
      ASSERT_TRUE(Layout().ParseValue(text, v)) << key;
      // Makes the key available to later lines only, so a reference to a key further down the file
      // fails.
      Layout().SetValue(key.c_str(), v);
    }
  }
  // An exact count: adding a key to the shipped file or removing one means changing this number
  // too.
  EXPECT_EQ(keys, 141);
  for (const char* key : {"MUF_SCREEN_WIDTH", "Widget_Normal_RDBorderColor", "Dialog_LUBorder", "TGC_PANEL_X",
                          "ComBoBox_Float_Font", "Zoom_View_Finder_Color", "MA_Adjust_Param3"})
    EXPECT_TRUE(Layout().HasValue(key)) << key;
  EXPECT_EQ(Layout().GetValue("MUF_SCREEN_WIDTH"), 1368);
  // Position plus width is the bar's right edge, which must not pass the screen width of 1368.
  EXPECT_LE(Layout().GetValue("MULTIBUTTONBAR_POSI_X") + Layout().GetValue("MULTIBUTTONBAR_WIDTH"), 1368);
  EXPECT_EQ(Layout().GetValue("MEAS_PANEL_WIDTH"), Layout().GetValue("BODYMARK_PANEL_WIDTH"));
}

TEST_F(UISetup, ALayoutFileThatCannotBeReadIsReportedAndLeavesTheBuiltInValues) {
  Configure("LayoutInfo=C:\\Corbanite\\res\\layout\\Absent.ini\n");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadLayoutValues());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot read the layout file C:\\Corbanite\\res\\layout\\Absent.ini"), std::string::npos) << err;
  // A failed load still installs every built-in value, so the program has a complete layout to
  // start with.
  for (const HLayoutDefault& d : LayoutDefaults()) ASSERT_EQ(Layout().GetValue(d.name), d.value) << d.name;
  // This key comes from the shipped file, which is present in the root; its absence shows that the
  // loader does not fall back to that file.
  EXPECT_FALSE(Layout().HasValue("Widget_Normal_LUBorderColor"));

  // No file named at all: the built-in values are the layout, nothing to report.
  Layout().Clear();
  Configure("FONTGROUP=C:\\x\n");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadLayoutValues());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The table was cleared just before, so this value can only have been installed by the second
  // load.
  EXPECT_EQ(Layout().GetValue("MUF_FUNC_TOOLBAR_POSI_X"), 352);
}

TEST_F(UISetup, TheShippedImageStyleTableIsReadWhereTheConfigurationNamesIt) {
  constexpr const char* kStyles = "C:\\Corbanite\\res\\layout\\ImgStyleInfo.ini";
  root.WriteFile(kStyles, ReadSource("data/resources/res/layout/ImgStyleInfo.ini"));
  // The shipped configuration names the shipped table.
  EXPECT_NE(ReadSource("data/root/C/Corbanite/app/exe/envconfig.ini").find(std::string("ImgStyleInfo=") + kStyles),
            std::string::npos);
  Configure(std::string("ImgStyleInfo=") + kStyles + "\n");
  ASSERT_TRUE(LoadImageStyles());
  HImgStyleInfo& styles = HImgStyleInfo::Instance();
  EXPECT_EQ(styles.GetLongRadius("EditText_Normal"), 6);
  // A name the table lacks gives TRUE_SIZE.
  EXPECT_EQ(styles.GetSizingType("Not_Found"), HImgStyleInfo::TRUE_SIZE);
  int32_t l = 0, t = 0, r = 0, b = 0;
  styles.GetMargins("Page_Normal", l, t, r, b);
  // Checks only the sum of the four margins, so two sides exchanged would go unnoticed.
  EXPECT_EQ(l + t + r + b, 60);

  // A named file that cannot be read is reported and keeps the table.
  Configure("ImgStyleInfo=C:\\Corbanite\\res\\layout\\Absent.ini\n");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadImageStyles());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read the image style file"), std::string::npos);
  // Still 6 from the first load: the failed one did not empty the table.
  EXPECT_EQ(styles.GetLongRadius("EditText_Normal"), 6);
  Configure("FONTGROUP=C:\\x\n");
  EXPECT_TRUE(LoadImageStyles());
}

TEST_F(UISetup, TheMakersOwnFileIsReadInsteadOfTheStandardOne) {
  root.WriteFile("C:\\Corbanite\\res\\layout\\Quellmar.ini", "[Main]\nMUF_HEADER_HEIGHT=72\n");
  Configure(std::string("LayoutInfo=") + kShipped + "\nLayoutInfo_QUELLMAR_P1=C:\\Corbanite\\res\\layout\\Quellmar.ini\n");
  // Must be set before the load, which picks the key by the maker; the fixture has cleared the
  // name until now.
  HProjectOption::GetInstance().SetString(PROJECT_OPTION_MANUFACTURER, "quellmar");
  ASSERT_TRUE(LoadLayoutValues());
  EXPECT_EQ(Layout().GetValue("MUF_HEADER_HEIGHT"), 72);
  // Both files are named and present, so this shows that the maker's file replaces the standard
  // one and is not merged with it. The key has no built-in value either, so a maker's file has to
  // give it itself.
  EXPECT_FALSE(Layout().HasValue("MUF_SCREEN_WIDTH"));  // the standard file was not read
}

}  // namespace
