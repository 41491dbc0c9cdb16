/*
 * Answers questions about measurement methods by looking their codes up in constant tables. One
 * table gives a code its name, image-area mask and results, a second lists the tools a family code
 * may stand for, and a third, indexed by the code itself, gives the kinds of tool that produce its
 * values. GetEffectiveMethod uses the second to turn a family code into a tool code, which can
 * then be looked up in the others. The tables are kept separately, so a new code has to be entered
 * in each one that concerns it. The small table of report value kinds is filled on first use,
 * because its names go through Translate.
 */
#include "zivudid/component/measure/model/HMeasMethods.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// Names and labels are source texts for the translation.
const MeasMethodRow kMethodRows[kMeasMethodRows] = {
    {0, "", 0x3F, 0, {}},
    {7, "Rect#2", 0x35, 0, {}},
    {44, "Area", 0x35, 4, {{10, "Area", 2003}, {9, "Circ", 3002}, {0, "Dist1", 3002}, {1, "Dist2", 3002}}},
    {80, "LVA", 0x35, 2, {{10, "Area", 2003}, {9, "Circ", 3002}}},
    {46, "Trace Len", 0x35, 1, {{15, "Distance", 3002}}},
    {47, "B-Hist", 0x05, 0, {}},
    {18, "Vel", 0x08, 2, {{32, "Velocity", 5002}, {35, "PG", 4002}}},
    {22, "Key In", 0x3F, 1, {{56, "LMP", 13000}}},
    {23, "Key In", 0x3F, 1, {{57, "Exp.Ovular", 13000}}},
    {41, "Key In", 0x3F, 1, {{68, "Input", 13000}}},
    {1, "Dist(B)", 0x35, 1, {{15, "Distance", 3002}}},
    {2, "Angle", 0x35, 3, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {4, "Angle", 12000}}},
    {3, "Ratio#2", 0x35, 3, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {5, "Ratio#2", 13000}}},
    {4, "DSR", 0x35, 3, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {6, "StenosisD#2", 14000}}},
    {5, "Ellipse", 0x35, 5, {{10, "Area", 2003}, {9, "Circ", 3002}, {7, "Axis1#2", 3002}, {8, "Axis2#2", 3002}, {12, "B-Hist", 13000}}},
    {6, "Trace#02", 0x35, 4, {{10, "Area", 2003}, {9, "Circ", 3002}, {15, "Distance", 3002}, {12, "B-Hist", 13000}}},
    {12, "Parallel", 0x35, 4, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {2, "Dist3", 3002}, {3, "Dist4", 3002}}},
    {13, "Parallel", 0x02, 4, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {2, "Dist3", 3002}, {3, "Dist4", 3002}}},
    {14, "Joint#2", 0x35, 2, {{22, "Angle", 12000}, {23, "Angle", 12000}}},
    {15, "Cross", 0x35, 2, {{0, "Dist1", 3002}, {1, "Dist2", 3002}}},
    {16, "Cross", 0x35, 5, {{9, "Circ", 3002}, {10, "Area", 2003}, {0, "Dist1", 3002}, {1, "Dist2", 3002}, {12, "B-Hist", 13000}}},
    {17, "IMT", 0x35, 4, {{24, "IMT1#2", 3002}, {25, "IMT2#2", 3002}, {26, "IMT3#2", 3002}, {27, "Mean", 3002}}},
    {20, "Color Vel", 0x04, 2, {{4, "Angle", 12000}, {28, "Velocity", 5002}}},
    {8, "Dist(M)", 0x02, 1, {{15, "Dist", 3002}}},
    {9, "Time", 0x0A, 1, {{19, "Time", 10002}}},
    {10, "Slope(M)", 0x02, 3, {{15, "Distance", 3002}, {19, "Time", 10002}, {20, "Slope", 17000}}},
    {11, "Heart Rate", 0x0A, 2, {{19, "Time", 10002}, {21, "Heart Rate", 11000}}},
    {19, "Accel", 0x08, 4, {{36, "V1#2", 5002}, {37, "V2#2", 5002}, {39, "Time", 10002}, {40, "Acceleration", 15002}}},
    {32, "Manual", 0x08, 14, {{41, "PS", 5002}, {42, "ED", 5002}, {43, "MD", 5002}, {44, "TAMAX", 5002}, {45, "PPG", 4002}, {46, "MPG", 4002}, {47, "VTI", 19000}, {48, "AT", 10002}, {49, "DT", 10002}, {50, "S/D", 13000}, {51, "D/S", 13000}, {52, "PI", 13000}, {53, "PS/ED", 13000}, {21, "HR", 11000}}},
    {33, "Spline", 0x08, 14, {{41, "PS", 5002}, {42, "ED", 5002}, {43, "MD", 5002}, {44, "TAMAX", 5002}, {45, "PPG", 4002}, {46, "MPG", 4002}, {47, "VTI", 19000}, {48, "AT", 10002}, {49, "DT", 10002}, {50, "S/D", 13000}, {51, "D/S", 13000}, {52, "PI", 13000}, {53, "PS/ED", 13000}, {21, "HR", 11000}}},
    {34, "Auto", 0x08, 14, {{41, "PS", 5002}, {42, "ED", 5002}, {43, "MD", 5002}, {44, "TAMAX", 5002}, {45, "PPG", 4002}, {46, "MPG", 4002}, {47, "VTI", 19000}, {48, "AT", 10002}, {49, "DT", 10002}, {50, "S/D", 13000}, {51, "D/S", 13000}, {52, "PI", 13000}, {53, "PS/ED", 13000}, {21, "HR", 11000}}},
    {21, "Depth Measure#2", 0x05, 1, {{31, "Depth", 3002}}},
    {24, "PS/ED", 0x08, 4, {{33, "PS", 5002}, {34, "ED", 5002}, {29, "RI", 13000}, {30, "S/D", 13000}}},
    {36, "Slope(D)", 0x08, 1, {{19, "Time", 10002}, {40, "Slope", 15002}}},
    {37, "PHT#2", 0x08, 1, {{19, "Time", 10002}, {32, "Vmax", 5002}, {40, "Slope", 15002}}},
    {25, "Input", 0x3F, 0, {}},
    {26, "Key In", 0x3F, 0, {}},
    {27, "Key In", 0x3F, 1, {{60, "", 1002}}},
    {28, "Key In", 0x08, 1, {{61, "RAP", 4002}}},
    {89, "Key In", 0x08, 1, {{255, "", 4002}}},
    {35, "MR-dt#2", 0x08, 1, {{62, "MR dP/dt", 10002}}},
    {29, "Dist", 0x04, 0, {}},
    {30, "Spline", 0x35, 3, {{10, "Area", 2003}, {9, "Circ", 3002}, {12, "B-Hist", 13000}}},
    {31, "Spline", 0x35, 1, {{15, "Distance", 3002}}},
    {48, "D Trace", 0x08, 9, {{41, "PS", 5002}, {42, "ED", 5002}, {43, "MD", 5002}, {44, "TAMAX", 5002}, {46, "MPG", 4002}, {47, "VTI", 19000}, {48, "AT", 10002}, {49, "DT", 10002}, {21, "HR", 11000}}},
    {66, "D Trace", 0x08, 9, {{41, "PS", 5002}, {42, "ED", 5002}, {43, "MD", 5002}, {44, "TAMAX", 5002}, {46, "MPG", 4002}, {47, "VTI", 19000}, {48, "AT", 10002}, {49, "DT", 10002}, {21, "HR", 11000}}},
    {38, "Dist", 0x37, 1, {{15, "Distance", 3002}}},
    {49, "Simpson", 0x05, 5, {{64, "", 18000}, {65, "Distance", 3002}, {66, "Distance", 3002}, {67, "Distance", 3002}, {74, "Area", 2003}}},
    {67, "Simpson", 0x05, 5, {{64, "", 18000}, {65, "Distance", 3002}, {66, "Distance", 3002}, {67, "Distance", 3002}, {74, "Area", 2003}}},
    {68, "Simpson", 0x05, 5, {{64, "", 18000}, {65, "Distance", 3002}, {66, "Distance", 3002}, {67, "Distance", 3002}, {74, "Area", 2003}}},
    {69, "Simpson", 0x05, 3, {{0, "Distance", 3002}, {1, "Distance", 3002}, {15, "Distance", 3002}}},
    {70, "Simpson", 0x05, 3, {{0, "Distance", 3002}, {1, "Distance", 3002}, {15, "Distance", 3002}}},
    {39, "Trace#02", 0x05, 1, {{15, "Distance", 3002}}},
    {40, "Spline", 0x05, 1, {{15, "Distance", 3002}}},
    {42, "Parallel", 0x37, 4, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {2, "Dist3", 3002}, {3, "Dist4", 3002}}},
    {83, "FoldLine", 0x35, 3, {{0, "Dist1", 3002}, {1, "Dist2", 3002}, {2, "Dist3", 3002}}},
    {50, "Volume", 0x35, 0, {}},
    {45, "Ratio(Area)", 0x35, 0, {}},
    {51, "3Dist", 0x35, 0, {}},
    {52, "Ellipse", 0x35, 0, {}},
    {53, "EDist", 0x35, 0, {}},
    {54, "Ellipse", 0x35, 0, {}},
    {55, "Trace#02", 0x35, 0, {}},
    {56, "Cross", 0x35, 0, {}},
    {57, "Spline", 0x35, 0, {}},
    {58, "Trace#02", 0x05, 1, {{12, "B-Hist", 13000}}},
    {43, "2 PT", 0x08, 4, {{41, "PS", 5002}, {42, "ED", 5002}, {50, "S/D", 13000}, {53, "PS/ED", 13000}}},
    {59, "Ellipse", 0x05, 1, {{12, "B-Hist", 13000}}},
    {60, "Spline", 0x05, 1, {{12, "B-Hist", 13000}}},
    {61, "Rect#2", 0x05, 1, {{12, "B-Hist", 13000}}},
    {62, "Dist", 0x05, 4, {{15, "Distance", 3002}, {16, "Profil B#2", 13000}, {17, "", 13000}, {18, "", 13000}}},
    {63, "Length#2", 0x35, 0, {}},
    {64, "Line#2", 0x35, 1, {{15, "Length#2", 3002}}},
    {65, "D Trace", 0x08, 16, {{70, "PV", 5002}, {41, "PS", 5002}, {42, "ED", 5002}, {43, "MD", 5002}, {44, "TAMAX", 5002}, {45, "PPG", 4002}, {46, "MPG", 4002}, {47, "VTI", 19000}, {48, "AT", 10002}, {49, "DT", 10002}, {50, "S/D", 13000}, {51, "D/S", 13000}, {52, "PI", 13000}, {53, "RI", 13000}, {21, "HR", 11000}, {69, "\x04", 12000}}},
    {71, "Auto Trace", 0x05, 1, {{15, "Distance", 3002}}},
    {72, "Auto Trace", 0x05, 1, {{15, "Distance", 3002}}},
    {73, "Auto Trace", 0x05, 1, {{0, "Distance", 3002}, {1, "Distance", 3002}, {15, "Distance", 3002}}},
    {74, "Auto Trace", 0x05, 1, {{0, "Distance", 3002}, {1, "Distance", 3002}, {15, "Distance", 3002}}},
    {75, "TriPoint Auto Trace", 0x05, 5, {{64, "", 18000}, {65, "Distance", 3002}, {66, "Distance", 3002}, {67, "Distance", 3002}, {74, "Area", 2003}}},
    {76, "TriPoint Auto Trace", 0x05, 5, {{64, "", 18000}, {65, "Distance", 3002}, {66, "Distance", 3002}, {67, "Distance", 3002}, {74, "Area", 2003}}},
    {77, "Auto Trace", 0x05, 1, {{10, "Area", 2003}, {9, "Circ", 3002}, {12, "B-Hist", 13000}}},
    {81, "PISA", 0x04, 1, {{15, "PISA R", 3002}}},
    {82, "ROI(B)", 0x35, 7, {{0, "Distance", 3002}, {1, "Distance", 3002}, {2, "Distance", 3002}, {3, "Distance", 3002}, {75, "Distance", 3002}, {15, "Distance", 3002}, {76, "QualityIndex", 13000}}},
    {84, "HR", 0x35, 1, {{21, "HR", 11000}}},
    {85, "HR", 0x02, 1, {{21, "HR", 11000}}},
    {86, "HR", 0x08, 1, {{21, "HR", 11000}}},
    {88, "ECG#01", 0x3F, 1, {{21, "HR", 11000}}},
    {87, "Manual#01", 0x0A, 2, {{19, "Time", 10002}, {21, "Heart Rate", 11000}}},
    {90, "Dist(B)", 0x35, 2, {{15, "Distance", 3002}, {15, "Distance", 3002}}},
    {255, "", 0x40, 0, {}},
};

// Takes the array by reference so that N is deduced from the list itself; a code can be added to a
// list without keeping a count in step.
template <size_t N>
bool Listed(const int32_t (&list)[N], int32_t code) {
  for (int32_t c : list)
    if (c == code) return true;
  return false;
}

// The tools behind one family code. Unused slots hold 0, which is itself a code of the method
// table, so a reader has to stop at count and not at the first zero.
struct ExtraMeanings {
  int32_t code;
  int32_t meanings[4];
  int32_t count;
};
// The order within an entry matters: GetEffectiveMethod falls back to the first tool when none is
// chosen, so 44 is measured as 5 unless 6 was picked. An entry has room for four tools.
const ExtraMeanings kExtra[] = {
    {44, {5, 6}, 2},        {45, {54, 55}, 2},      {46, {6}, 1},     {47, {59, 58, 61}, 3}, {48, {43, 32, 34}, 3},
    {49, {39}, 1},          {50, {51, 52, 53}, 3},  {63, {64, 6}, 2}, {65, {18, 43, 32, 34}, 4},
    {66, {32, 34}, 2},      {67, {39, 75}, 2},      {68, {39, 76}, 2}, {69, {73}, 1},        {70, {74}, 1},
    {80, {5, 6, 77}, 3},    {84, {25}, 1},          {85, {87, 25}, 2}, {86, {87, 25}, 2},
};
// Null means that the code is not a family; the other functions use that as their test for one.
const ExtraMeanings* FindExtra(int32_t code) {
  for (const ExtraMeanings& e : kExtra)
    if (e.code == code) return &e;
  return nullptr;
}

// Indexed by ToolKind, so the names must stay in the order of the enumerators below: "area" is at
// 5, as K_AREA is.
const char* const kToolKindNames[kMeasToolKindCount] = {
    "dummy",      "b_length",     "m_length",     "angle",        "dist_ratio",   "area",      "time",
    "slope",      "hr",           "b_parallel",   "m_parallel",   "b_joint",      "cross",     "cross_a",
    "imt",        "velopw",       "accelpw",      "c_velo",       "depth",        "lmp",       "bbt",
    "ri",         "hrdlg",        "heightweight", "psa",          "rap",          "clr_profile", "trace",
    "mr_integral", "key_in",      "two_point_pw", "area_ratio",   "histogram",    "volume",    "profile",
    "cubage",     "diastole_vas", "systole_vas",  "roiimt",       "fold_line",    "undef"};

// The values from 0 to 40 are indexes into kToolKindNames. K_NONE marks an empty second kind and
// lies outside that array, so it has to be tested for before a name is fetched.
enum ToolKind : int8_t {
  K_DUMMY, K_B_LENGTH, K_M_LENGTH, K_ANGLE, K_DIST_RATIO, K_AREA, K_TIME, K_SLOPE, K_HR, K_B_PARALLEL,
  K_M_PARALLEL, K_B_JOINT, K_CROSS, K_CROSS_A, K_IMT, K_VELOPW, K_ACCELPW, K_C_VELO, K_DEPTH, K_LMP, K_BBT,
  K_RI, K_HRDLG, K_HEIGHTWEIGHT, K_PSA, K_RAP, K_CLR_PROFILE, K_TRACE, K_MR_INTEGRAL, K_KEY_IN,
  K_TWO_POINT_PW, K_AREA_RATIO, K_HISTOGRAM, K_VOLUME, K_PROFILE, K_CUBAGE, K_DIASTOLE_VAS, K_SYSTOLE_VAS,
  K_ROIIMT, K_FOLD_LINE, K_UNDEF, K_NONE = -1
};

// Per method code: its tool kind, and a second one for the methods whose
// values are of two kinds. Kept as separate names so that a match is always
// between whole names: "area" must not match "area_ratio".
struct MethodToolKind {
  // Set in each entry of kMethodKinds, so it can be used as an index without a test; second can be
  // K_NONE.
  ToolKind first;
  ToolKind second;
};
// The position is the method code, so an entry may be appended but not inserted or dropped without
// shifting the codes after it. Code 16, for example, is the fifth row's first entry, with the
// kinds K_AREA and K_CROSS_A.
const MethodToolKind kMethodKinds[kMeasToolKindMethods] = {
    {K_DUMMY, K_NONE},        {K_B_LENGTH, K_NONE},    {K_ANGLE, K_NONE},       {K_DIST_RATIO, K_NONE},
    {K_DIST_RATIO, K_NONE},   {K_AREA, K_NONE},        {K_AREA, K_NONE},        {K_AREA, K_NONE},
    {K_M_LENGTH, K_NONE},     {K_TIME, K_NONE},        {K_SLOPE, K_NONE},       {K_HR, K_NONE},
    {K_B_PARALLEL, K_NONE},   {K_M_PARALLEL, K_NONE},  {K_B_JOINT, K_NONE},     {K_CROSS, K_NONE},
    {K_AREA, K_CROSS_A},      {K_IMT, K_NONE},         {K_VELOPW, K_NONE},      {K_ACCELPW, K_NONE},
    {K_C_VELO, K_NONE},       {K_DEPTH, K_NONE},       {K_LMP, K_NONE},         {K_BBT, K_NONE},
    {K_RI, K_NONE},           {K_HRDLG, K_NONE},       {K_HEIGHTWEIGHT, K_NONE}, {K_PSA, K_NONE},
    {K_RAP, K_NONE},          {K_CLR_PROFILE, K_NONE}, {K_AREA, K_NONE},        {K_B_LENGTH, K_NONE},
    {K_TRACE, K_NONE},        {K_TRACE, K_NONE},       {K_TRACE, K_NONE},       {K_MR_INTEGRAL, K_NONE},
    {K_DUMMY, K_NONE},        {K_DUMMY, K_NONE},       {K_B_LENGTH, K_M_LENGTH}, {K_CUBAGE, K_NONE},
    {K_CUBAGE, K_NONE},       {K_KEY_IN, K_NONE},      {K_B_PARALLEL, K_M_PARALLEL}, {K_TRACE, K_NONE},
    {K_AREA, K_NONE},         {K_AREA_RATIO, K_NONE},  {K_B_LENGTH, K_NONE},    {K_HISTOGRAM, K_NONE},
    {K_TRACE, K_NONE},        {K_CUBAGE, K_NONE},      {K_VOLUME, K_NONE},      {K_VOLUME, K_NONE},
    {K_VOLUME, K_NONE},       {K_VOLUME, K_NONE},      {K_AREA_RATIO, K_NONE},  {K_AREA_RATIO, K_NONE},
    {K_AREA_RATIO, K_NONE},   {K_AREA_RATIO, K_NONE},  {K_HISTOGRAM, K_NONE},   {K_HISTOGRAM, K_NONE},
    {K_HISTOGRAM, K_NONE},    {K_HISTOGRAM, K_NONE},   {K_HISTOGRAM, K_NONE},   {K_B_LENGTH, K_NONE},
    {K_B_LENGTH, K_NONE},     {K_TRACE, K_NONE},       {K_TRACE, K_NONE},       {K_B_LENGTH, K_NONE},
    {K_B_LENGTH, K_NONE},     {K_DIASTOLE_VAS, K_NONE}, {K_SYSTOLE_VAS, K_NONE}, {K_B_LENGTH, K_NONE},
    {K_B_LENGTH, K_NONE},     {K_DIASTOLE_VAS, K_NONE}, {K_SYSTOLE_VAS, K_NONE}, {K_B_LENGTH, K_NONE},
    {K_B_LENGTH, K_NONE},     {K_AREA, K_NONE},        {K_AREA, K_NONE},        {K_AREA, K_NONE},
    {K_AREA, K_NONE},         {K_DUMMY, K_NONE},       {K_ROIIMT, K_NONE},      {K_FOLD_LINE, K_NONE},
};

// Null for a negative code and for 84 and above, which includes the unset method 255.
const MethodToolKind* FindToolKind(int32_t code) {
  return code >= 0 && code < kMeasToolKindMethods ? &kMethodKinds[code] : nullptr;
}
}  // namespace

const MeasMethodRow* MeasMethodTable() { return kMethodRows; }

// Searches by the code field, since the rows are not sorted by code: 7 comes second and 44 third.
// A code must therefore not be used as an index into the table.
const MeasMethodRow* FindMeasMethod(int32_t code) {
  for (const MeasMethodRow& r : kMethodRows)
    if (r.code == code) return &r;
  return nullptr;
}

const char* GetMeasMethodName(int32_t code) {
  const MeasMethodRow* r = FindMeasMethod(code);
  return Translate(r ? r->name : "");
}

// Letters are returned as they stand; only the fallback goes through Translate. Index 3 gives
// kLetters[2], "C", while 0 and 9 give the fallback.
const char* GetRulerLabel(int32_t index) {
  static const char* const kLetters[8] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  const auto i = static_cast<int16_t>(index);
  return i >= 1 && i <= 8 ? kLetters[i - 1] : Translate("");
}

// Two tests must pass: the row's mask has bit 0, and the code is not on the list of exceptions.
// Method 5 (mask 0x35) passes, 8 (mask 0x02) fails on the mask, and 21 (mask 0x05) fails on the
// list.
bool IsPlainBMethod(int32_t code) {
  // Bit 0 is the one OfferedIn reads for area kind 0. A code without a row is not turned away here
  // and reaches the list, which is why 78 and 79 can be refused there although they have no row.
  if (const MeasMethodRow* r = FindMeasMethod(code); r && !(r->modeMask & 1u)) return false;
  static const int32_t kExcluded[] = {71, 71, 73, 74, 75, 76, 77, 78, 79, 67, 68, 69,
                                      70, 17, 21, 25, 26, 27, 59, 60, 61, 58, 62, 82};
  return !Listed(kExcluded, code);
}

// The row test is needed because IsPlainBMethod accepts an unknown code that is not on its list.
// The last test turns away 22, 23 and 88, whose mask 0x3F has bit 0 and which that list does not
// name.
bool MeasMethodAllowsJointImage(int32_t code) {
  // The plain 2-D methods' row flag and exclusions, less the typed values.
  return FindMeasMethod(code) != nullptr && IsPlainBMethod(code) && !IsKeyInMethod(code);
}

// Decided by the code and not by the displayed name: 88 belongs here although its row is called
// "ECG#01".
bool IsKeyInMethod(int32_t code) {
  static const int32_t kKeyIn[] = {22, 23, 25, 26, 27, 28, 88, 89};
  return Listed(kKeyIn, code);
}

// Not the same set as IsCompositeMethodCode: these codes have a formula id, those have a choice of
// tools. 45 and 50 are in both, 51 only in this one and 44 only in the other.
bool IsCompositeMethod(int32_t code) { return code == 45 || (code >= 50 && code <= 57); }

// Covers the same codes as IsCompositeMethod, so the two have to be changed together. The families
// 45 and 50 share the formula of their first tool, 54 and 51. The ids do not follow the codes
// throughout: 57 has 100007 and 56 has 100008. Since other codes leave id untouched, the caller
// should set it beforehand.
void GetCompositeFormulaId(int32_t code, int32_t& id) {
  switch (code) {
    case 50: case 51: id = 100001; break;
    case 52: id = 100002; break;
    case 53: id = 100003; break;
    case 45: case 54: id = 100005; break;
    case 55: id = 100006; break;
    case 57: id = 100007; break;
    case 56: id = 100008; break;
    default: break;
  }
}

bool HasMethodExtraMeanings(int32_t code) { return FindExtra(code) != nullptr; }

bool IsCompositeMethodCode(int32_t code) { return HasMethodExtraMeanings(code); }

// Examples: (5, 6) gives 5, because 5 is no family and ignores the choice; (44, 6) gives 6; (44,
// -1) gives 5; (255, 6) gives 6.
int32_t GetEffectiveMethod(int32_t code, int32_t chosenTool) {
  if (code != kNoMeasMethodCode && !IsCompositeMethodCode(code)) return code;
  // The choice is taken as given, without checking that the family lists it.
  if (chosenTool != -1) return chosenTool;
  // Only a family or 255 gets this far. 255 has no entry in kExtra, so it comes back as 255.
  const ExtraMeanings* e = FindExtra(code);
  return e && e->count > 0 ? e->meanings[0] : kNoMeasMethodCode;
}

// Copies just the first count slots: 45 gives 54 and 55, without the two zeros that fill the
// entry.
void GetMethodExtraMeanings(int32_t code, std::vector<int32_t>& meanings) {
  meanings.clear();
  if (const ExtraMeanings* e = FindExtra(code)) meanings.assign(e->meanings, e->meanings + e->count);
}

// Rows without results are left out, among them the framing rows 0 and 255. Each row adds at most
// one code, so m_codes cannot overflow. The position starts at -1, so Current may be called only
// after Next has returned true.
MeasMethodIterator::MeasMethodIterator() {
  for (const MeasMethodRow& r : kMethodRows)
    if (r.resultCount != 0) m_codes[m_count++] = r.code;
}

// The label has no initializer in the class, so it would be indeterminate if it were not set here.
HRulerRequest::HRulerRequest() : label(Translate("")) {}

// Clears the pointers without deleting anything: the request does not own what they point to, and
// its copies hold the same pointers. The shared command is released by its own member.
HRulerRequest::~HRulerRequest() {
  label = nullptr;
  controller = nullptr;
  listener = nullptr;
}

bool HRulerRequest::HasMeaning(int32_t meaning) const {
  // Bounds the count by the real length of the list, so a count of 5 with 3 meanings looks at 3.
  // The sign is tested first because a negative count cast to size_t becomes huge, and min would
  // then let the whole list through.
  const size_t n = meaningCount > 0 ? std::min(static_cast<size_t>(meaningCount), meanings.size()) : 0;
  for (size_t i = 0; i < n; ++i)
    if (meanings[i] == meaning) return true;
  return false;
}

// Compares the stored code as it is. Of the three methods named "Parallel" only 12 is meant, not
// 13 or 42.
bool HRulerRequest::NeedsLayerFlag() const {
  return methodCode == 12 || methodCode == 14 || methodCode == 17 || methodCode == 20 || methodCode == 82;
}

const char* const* MeasToolKindNames() { return kToolKindNames; }

// Method 16 gives "areacross_a" and 38 gives "b_lengthm_length". Such joined texts cannot be split
// reliably, so comparisons belong in MeasToolKindsMatch, which works on the separate kinds.
void GetMeasToolKind(int32_t code, std::string& kind) {
  const MethodToolKind* k = FindToolKind(code);
  if (!k) return;
  kind = kToolKindNames[k->first];
  if (k->second != K_NONE) kind += kToolKindNames[k->second];
}

// One shared kind is enough: definition 38 (b_length or m_length) accepts a value from 8
// (m_length), while 5 (area) refuses one from 45 (area_ratio). A code without an entry, such as
// 255, matches nothing, not even itself.
bool MeasToolKindsMatch(int32_t definitionMethod, int32_t valueMethod) {
  const MethodToolKind* d = FindToolKind(definitionMethod);
  const MethodToolKind* v = FindToolKind(valueMethod);
  if (!d || !v) return false;
  // Tries up to four pairs. K_NONE has to be excluded, as otherwise two methods with a single kind
  // each would match through their empty second kinds.
  for (ToolKind a : {d->first, d->second})
    for (ToolKind b : {v->first, v->second})
      if (a != K_NONE && a == b) return true;
  return false;
}

// Each kind has two numbers, the code used in the program and the one that is stored: Max is 25
// and -7. They must not be mixed, and the functions below convert between them.
const ReportValueKind* ReportValueKinds() {
  static const ReportValueKind kKinds[kReportValueKindCount] = {
      {0, Translate("Last"), -2}, {1, Translate("Avg"), -1}, {25, Translate("Max"), -7}, {26, Translate("Min"), -6}};
  return kKinds;
}

// Compares with the translated names, so the text has to be in the language that was active when
// the table was built. A null name skips the loop and gives 1 as well.
int32_t ReportValueKindByName(const char* name) {
  const ReportValueKind* k = ReportValueKinds();
  for (int32_t i = 0; name && i < kReportValueKindCount; ++i)
    if (strcasecmp(k[i].name, name) == 0) return k[i].code;
  return 1;
}

const char* ReportValueKindName(int32_t code) {
  const ReportValueKind* k = ReportValueKinds();
  for (int32_t i = 0; i < kReportValueKindCount; ++i)
    if (k[i].code == code) return k[i].name;
  return nullptr;
}

// The -1 for an unknown code is also the stored code of Avg, so a caller cannot tell the two
// apart, and an unknown kind reads back as Avg (1).
int32_t ReportValueKindStoredCode(int32_t code) {
  const ReportValueKind* k = ReportValueKinds();
  for (int32_t i = 0; i < kReportValueKindCount; ++i)
    if (k[i].code == code) return k[i].storedCode;
  return -1;
}

// The fallback differs from that of the name lookup: an unlisted stored code such as -3 gives Last
// (0), not Avg.
int32_t ReportValueKindFromStored(int32_t storedCode) {
  const ReportValueKind* k = ReportValueKinds();
  for (int32_t i = 0; i < kReportValueKindCount; ++i)
    if (k[i].storedCode == storedCode) return k[i].code;
  return 0;
}
