/*
 * Supplies the constant key tables of the control panel and assembles them into one configuration.
 * A maker's name is reduced to a brand, the brand picks the key-to-function variant, and Build
 * joins that with scan codes read from the layout file and with the fixed lists. The tables are
 * copied into the result's own vectors, so changing one configuration leaves them as they are. The
 * two lookups walk the scan table in the order of the names below and stop at the first match.
 */
#include "zivudid/application/periapp/keyboard/HPanelConfig.h"

#include <cstring>
#include <string>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// The name must match a layout entry once ScanCode_ is put before it. Key id 0 is a real key here,
// Patient, which is why the lookups report a miss with -1 and not 0.
constexpr HScanName kScanNames[] = {
    {"Comment", 91}, {"Arrow", 9}, {"Patient", 0}, {"Exam", 92}, {"BodyMark", 10}, {"Review", 11}, {"Report", 7},
    {"Clear", 3}, {"ZOOM", 63}, {"Print", 189}, {"Save", 96}, {"Measure", 94}, {"Back", 20}, {"B", 69}, {"Dual", 5},
    {"PDI", 95}, {"COLOR", 62}, {"CW", 61}, {"PW", 68}, {"Update", 4}, {"M", 60}, {"Depth_INC", 116},
    {"Depth_DEC", 117}, {"Freeze", 23}, {"Multi", 71}, {"Velbrin", 93}, {"Fn", 124}, {"Menu", 21}, {"Help", 97},
    {"Info", 1}, {"Biopsy", 99}, {"Preset", 100}, {"Orsanth", 66}, {"blank1", 56}, {"blank2", 57},
    {"MultiKey1_Up", 75}, {"MultiKey1_Down", 76}, {"MultiKey2_Up", 77}, {"MultiKey2_Down", 78}, {"MultiKey3_Up", 79},
    {"MultiKey3_Down", 80}, {"MultiKey5_Up", 85}, {"MultiKey5_Down", 86}, {"MultiKey6_Up", 87},
    {"MultiKey6_Down", 88}, {"MultiKey7_Up", 89}, {"MultiKey7_Down", 90}, {"MultiKey4_Left", 81},
    {"MultiKey4_Right", 82}, {"MultiKey4_Up", 83}, {"MultiKey4_Down", 84}, {"Quad", 6}, {"Cine", 15}, {"blank3", 58},
    {"blank4", 59}, {"FnUp", 132}, {"CAPSLOCK_DOWN", 125}, {"blank5", 67}, {"blank6", 133}, {"Encoder1", 138},
    {"Encoder2", 139}, {"Encoder3", 140}, {"SwitchMode", 141}, {"Encoder5", 142}, {"Encoder6", 143},
    {"Encoder7", 176}, {"THI", 19}, {"Caliper", 14}, {"SaveCine", 8}, {"End_Exam", 188}, {"MLine", 187},
    {"IP_INC", 4121}, {"Freq_INC", 4123}, {"HReverse", 185}, {"VReverse", 186}, {"LcdUp", 118}, {"LcdDown", 119},
    {"LcdContrastUp", 146}, {"LcdContrastDown", 147}, {"TDI", 4136},
};

// The brand overrides address these rows by position, so a row inserted or removed before row 82
// would shift them onto other keys. Some key ids occur twice, such as 92 with 53305 and later
// 53278, so the result of a search can depend on row order.
constexpr HKeyPair kDefaultKeyTable[] = {
    {56, -10}, {57, -10}, {58, -10}, {59, -10}, {67, -10}, {133, -10}, {165, 49313}, {91, 45060}, {9, 45064},
    {0, 45058}, {92, 53305}, {10, 45065}, {11, 45066}, {7, 44983}, {3, 45061}, {175, 45129}, {63, 53276},
    {22, 49163}, {96, 49163}, {14, 44985}, {94, 44984}, {20, 49265}, {19, 53455}, {69, 53280}, {5, 53252},
    {95, 53281}, {62, 53275}, {61, 53274}, {68, 53279}, {4, 53251}, {60, 53270}, {23, 53256}, {71, 45093},
    {73, 49272}, {93, 53255}, {21, 32777}, {518, 32791}, {97, 36879}, {255, 36912}, {1, 45059}, {64, 57451},
    {98, 36880}, {65, 49325}, {99, 53419}, {100, 36881}, {66, 45062}, {101, 53428}, {75, 49273}, {76, 49274},
    {77, 49275}, {78, 49276}, {79, 49277}, {80, 49278}, {85, 49283}, {86, 49284}, {87, 49285}, {88, 49286},
    {89, 49377}, {90, 49378}, {81, 49279}, {82, 49280}, {83, 49281}, {84, 49282}, {6, 53253}, {125, 49269},
    {118, 49168}, {119, 49169}, {512, 57453}, {513, 57454}, {120, 36882}, {121, 36883}, {121, 36883}, {123, 36885},
    {15, 53254}, {8, 45091}, {150, 45185}, {151, 45186}, {152, 45187}, {153, 45188}, {154, 45189}, {155, 49291},
    {156, 49362}, {157, 53264}, {158, 53282}, {159, 53286}, {160, 53284}, {161, 53285}, {162, 45072}, {163, 53288},
    {138, 49292}, {139, 49293}, {140, 49294}, {141, 49295}, {142, 49296}, {143, 49297}, {176, 49369}, {183, 53314},
    {185, 53317}, {186, 53318}, {146, 49170}, {147, 49171}, {187, 53271}, {188, 45058}, {189, 45167}, {4097, 45072},
    {4098, 53282}, {4099, 53316}, {4100, 53289}, {4101, 53277}, {4102, 53723}, {4103, 53257}, {4104, 53257},
    {4105, 53258}, {4106, 53258}, {4107, 53259}, {4108, 53259}, {4109, 53260}, {4110, 53260}, {4111, 53261},
    {4112, 53261}, {4113, 53262}, {4114, 53262}, {4115, 53263}, {4116, 53263}, {4117, 53264}, {4118, 53264},
    {4119, 53265}, {4120, 53265}, {4121, 53266}, {4122, 53266}, {4123, 53267}, {4124, 53267}, {4125, 53269},
    {4126, 53269}, {4127, 53268}, {4128, 53268}, {4129, 53285}, {4130, 53288}, {4131, 53283}, {4132, 53287},
    {4133, 53284}, {4134, 53286}, {4135, 53576}, {4136, 53572}, {4137, 53719}, {4138, 53291}, {4139, 53361},
    {17, 45120}, {18, 45069}, {70, 53281}, {256, 32772}, {257, 32773}, {92, 53278}, {240, 36878}, {87, 49285},
    {90, 49286}, {148, 57353}, {253, 49166}, {254, 53256}, {149, 32778}, {174, 36913}, {116, 45141}, {117, 45142},
    {172, 49319}, {21, 32777},
};

// Rows where the makers' panels differ from the default: {row, Quellmar, Brindale}.
struct BrandRow {
  // Zero-based index into kDefaultKeyTable: row 75 is the pair of key 150, the first encoder.
  size_t row;
  int32_t quellmar;
  int32_t brindale;
};
// A brand that keeps the default in a listed row repeats it: row 82 holds 53264 by default and for
// Quellmar, while Brindale gets 49361. The row is used as an index without a check, so it must
// stay below the table's size.
constexpr BrandRow kBrandRows[] = {
    {17, 45119, 45119}, {75, 53303, 49287}, {76, 53276, 49288}, {77, 53267, 49289},
    {78, 53265, 53276}, {79, 49290, 49290}, {82, 53264, 49361},
};

constexpr HRemapPair kFunctionPairs[] = {
    {250, 49181}, {251, 49182}, {252, 49183}, {500, 69636}, {501, 53390},
    {502, 36873}, {505, 49183}, {506, 69635}, {507, 36872}, {508, 57353},
};

constexpr int32_t kInitialFunctions[] = {53267, 53492, 53291, 53297, 53306, 53295, 53268, 53463, 53319, 53377};
// These are the Depth_DEC and Depth_INC keys of kScanNames.
constexpr int32_t kRepeatKeys[] = {117, 116};

}  // namespace

std::span<const HScanName> PanelScanNames() { return kScanNames; }

// Overrides go into a fresh copy and change only the function of a row, not its key. Key 150 ends
// up with 45185 by default, 53303 for Quellmar and 49287 for Brindale.
std::vector<HKeyPair> PanelKeyFunctionTable(HPanelBrand brand) {
  std::vector<HKeyPair> table(std::begin(kDefaultKeyTable), std::end(kDefaultKeyTable));
  if (brand != PANEL_BRAND_DEFAULT)
    for (const BrandRow& r : kBrandRows) table[r.row].itemId = brand == PANEL_BRAND_QUELLMAR ? r.quellmar : r.brindale;
  return table;
}

HPanelBrand PanelBrandOf(const char* manufacturer) {
  if (!manufacturer) return PANEL_BRAND_DEFAULT;
  // The compare is on a prefix, so Quellmar with more text after it still matches, while a shorter
  // name such as Quell falls through to the default.
  if (std::strncmp(manufacturer, "Quellmar", 8) == 0) return PANEL_BRAND_QUELLMAR;
  if (std::strncmp(manufacturer, "Brindale", 8) == 0) return PANEL_BRAND_BRINDALE;
  return PANEL_BRAND_DEFAULT;
}

HPanelConfig HPanelConfig::Build(HPanelBrand brand) {
  // Fields not assigned below keep their header defaults, among them 8 sliders, 14 encoders and an
  // empty secondTable.
  HPanelConfig c;
  for (const HScanName& n : kScanNames)
    c.scanTable.push_back({n.keyId, HLayoutInfoFile::Instance().GetValue((std::string("ScanCode_") + n.name).c_str())});
  c.keyTable = PanelKeyFunctionTable(brand);
  c.pairTable.assign(std::begin(kFunctionPairs), std::end(kFunctionPairs));
  c.functions.assign(std::begin(kInitialFunctions), std::end(kInitialFunctions));
  c.repeatKeys.assign(std::begin(kRepeatKeys), std::end(kRepeatKeys));
  return c;
}

int32_t HPanelConfig::ScanOf(int32_t keyId) const {
  for (const HScanRow& r : scanTable)
    if (r.keyId == keyId) return r.scanCode;
  return -1;
}

int32_t HPanelConfig::KeyOf(int32_t scanCode) const {
  // When two rows hold the same scan code, the name that comes first in kScanNames wins.
  for (const HScanRow& r : scanTable)
    if (r.scanCode == scanCode) return r.keyId;
  return -1;
}
