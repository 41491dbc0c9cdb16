/*
 * Holds the skin style for a widget kind in a draw state: three colour roles, a picture name and
 * stretch margins. Two static tables are unrolled into a grid indexed by kind and state, colours
 * first and pictures on top, so that later lookups are plain indexing. Instance runs the build on
 * first use and a flag makes later calls return at once. Both builders index the grid with the
 * tables' numbers unchecked, so a new row has to stay below kKinds.
 */
#include "zivudid/application/look/HUiInfoTable.h"

#include <initializer_list>

namespace {

// The order is back, text, border and the rows rely on it: {5, 8, 6} means background role 5, text
// role 8 and border role 6.
struct Roles {
  int32_t back, text, border;
};

// One set of roles for several states, used as an exception to the roles of the kind's row.
struct StateRoles {
  std::initializer_list<int32_t> states;
  Roles roles;
};

// The first roles go to all the states of the listed kinds, then the entries in others replace
// them for the states they name.
struct KindRoles {
  std::initializer_list<int32_t> kinds;
  Roles roles;
  std::initializer_list<StateRoles> others;
};

// Runs of roles shared by several kinds.
const std::initializer_list<StateRoles> kEditStates = {
    {{1}, {70, 73, 71}}, {{2}, {74, 77, 75}}, {{4}, {78, 81, 79}}, {{5}, {82, 85, 83}}};
// An initializer_list refers to its elements and does not hold them, so rows naming this run share
// one array. That works because both the run and the rows live for the whole program.
const std::initializer_list<StateRoles> kButtonStates = {
    {{1}, {21, 24, 22}}, {{2}, {25, 28, 26}}, {{3}, {29, 32, 30}}};
// State 3 is not listed, so kinds 23 and 24 show their base roles in it.
const std::initializer_list<StateRoles> kPageTabStates = {
    {{1}, {54, 57, 55}}, {{2}, {58, 61, 59}}, {{4}, {62, 65, 63}}};
const std::initializer_list<StateRoles> kMenuItemStates = {
    {{1}, {226, 229, 227}}, {{2}, {230, 233, 231}}, {{3}, {234, 237, 235}}, {{7}, {238, 241, 239}}};

// A kind appears in one row only; a second row would overwrite the first completely. For kind 7,
// state 2 ends with roles 25, 28 and 26 from kButtonStates, while state 5 keeps 17, 20 and 18.
const KindRoles kColourRows[] = {
    {{2}, {5, 8, 6}, {{{1}, {9, 12, 10}}, {{2}, {13, 16, 14}}}},
    {{7, 49}, {17, 20, 18}, kButtonStates},
    {{8, 19, 59}, {66, 69, 67}, kEditStates},
    {{9, 10, 46}, {303, 298, 304}, {}},
    {{12}, {385, 386, 387}, {{{1}, {389, 390, 391}}}},
    {{14}, {140, 143, 141}, {{{1}, {144, 147, 145}}}},
    {{15}, {148, 151, 149}, {{{1}, {152, 155, 153}}}},
    {{16}, {152, 156, 153}, {{{1}, {152, 157, 153}}}},
    {{17}, {152, 158, 153}, {{{1}, {152, 159, 153}}}},
    {{18}, {93, 159, 94}, {}},
    {{20}, {160, 163, 161}, {}},
    {{21}, {330, 331, 332}, {{{1}, {334, 335, 336}}, {{7}, {338, 339, 340}}}},
    {{22}, {168, 171, 169}, {{{2}, {172, 175, 173}}}},
    {{23, 24}, {50, 53, 51}, kPageTabStates},
    {{25}, {176, 61, 177}, {{{1}, {179, 61, 180}}}},
    {{26},
     {182, 183, 180},
     {{{1, 11}, {184, 185, 180}}, {{2}, {186, 187, 180}}, {{3}, {188, 189, 180}}, {{7, 8, 9, 10}, {190, 191, 180}}}},
    {{27},
     {192, 193, 180},
     {{{1, 11}, {194, 195, 180}}, {{2}, {196, 197, 180}}, {{3}, {198, 199, 180}}, {{7, 8, 9, 10}, {200, 201, 180}}}},
    {{28},
     {202, 205, 203},
     {{{1}, {206, 209, 207}}, {{2}, {210, 213, 211}}, {{3}, {214, 217, 215}}, {{7}, {218, 221, 219}}}},
    {{29, 30, 31, 34, 35}, {222, 225, 223}, kMenuItemStates},
    {{32},
     {242, 245, 243},
     {{{1}, {246, 249, 247}}, {{2}, {250, 253, 251}}, {{3}, {254, 257, 255}}, {{7}, {258, 261, 259}}}},
    {{33}, {262, 249, 263}, {}},
    {{36}, {242, 245, 243}, {{{1}, {246, 249, 247}}}},
    {{39}, {268, 249, 269}, {}},
    {{40},
     {271, 274, 272},
     {{{1}, {275, 278, 276}}, {{2}, {279, 282, 280}}, {{3}, {283, 286, 284}}}},
    {{41},
     {287, 290, 288},
     {{{1}, {291, 294, 292}}, {{2}, {295, 298, 296}}, {{3}, {299, 302, 300}}}},
    {{42}, {90, 298, 91}, {}},
    {{44, 45}, {126, 298, 127}, {{{1}, {129, 298, 130}}}},
    {{50}, {33, 36, 34}, {{{1}, {37, 40, 38}}, {{2}, {41, 44, 42}}, {{3}, {45, 48, 46}}}},
    {{51}, {132, 40, 133}, {}},
    {{52},
     {306, 40, 307},
     {{{1}, {310, 40, 311}}, {{2}, {314, 40, 315}}, {{3}, {318, 40, 319}}, {{7}, {322, 40, 323}}}},
    {{54}, {326, 329, 327}, {}},
    {{55}, {377, 373, 378}, {{{1}, {380, 373, 381}}}},
    {{56},
     {342, 343, 344},
     {{{1}, {346, 343, 348}}, {{2}, {354, 355, 356}}, {{7}, {350, 351, 352}}}},
    {{61},
     {358, 361, 359},
     {{{1}, {362, 365, 363}}, {{2}, {366, 369, 367}}, {{3}, {370, 373, 371}}}},
    {{62}, {374, 373, 375}, {}},
    // Scroll views and panels ask their parent for the background.
    {{38, 43}, {-1, 8, 6}, {}},
};

// Picture rows have no base entry as colour rows do: a state that is not listed keeps an empty
// name.
struct StatePicture {
  std::initializer_list<int32_t> states;
  const char* name;
};

struct KindPictures {
  std::initializer_list<int32_t> kinds;
  std::initializer_list<StatePicture> pictures;
};

// State 5 has its own colours in kEditStates but no picture here, so an edit kind using both runs
// has roles and an empty name in that state.
const std::initializer_list<StatePicture> kEditPictures = {
    {{0}, "EditText_Normal"}, {{1}, "EditText_Disable"}, {{2, 4, 7}, "EditText_Float"}};
const std::initializer_list<StatePicture> kTouchButtonPictures = {{{0, 2}, "TouchPadButton_Normal"},
                                                                  {{1}, "TouchPadButton_Disabled"},
                                                                  {{3}, "TouchPadButton_Sink"},
                                                                  {{7}, "TouchPadButton_Selected"}};
// Differs from kTouchButtonPictures in state 3 alone.
const std::initializer_list<StatePicture> kTouchBoolPictures = {{{0, 2}, "TouchPadButton_Normal"},
                                                                {{1}, "TouchPadButton_Disabled"},
                                                                {{3}, "TouchPadButtonBool_Sink"},
                                                                {{7}, "TouchPadButton_Selected"}};
// State 3 shows the same picture as state 0, so these kinds do not change their picture in it.
const std::initializer_list<StatePicture> kTouchPresetPictures = {
    {{0, 2, 3}, "TouchPadButton_Normal"}, {{1}, "TouchPadButton_Disabled"}, {{7}, "TouchPadButton_Selected"}};
const std::initializer_list<StatePicture> kRectFourStates = {{{0, 1, 2, 3}, "RectGenerator_Pic"}};
// Covers 8 to 11 as well, the extra states that kinds 26 and 27 also have colours for; 4 to 7 stay
// without a picture.
const std::initializer_list<StatePicture> kRectTickStates = {{{0, 1, 2, 3, 8, 9, 10, 11}, "RectGenerator_Pic"}};

// Some kinds here, such as 3 and 81, have no colour row and keep the default roles of HUiInfo. The
// highest kind is 112, so the grid needs at least 113 slots.
const KindPictures kPictureRows[] = {
    {{3}, {{{0}, "ViewHeaderGenerator_Pic"}, {{1, 2, 3}, "ViewHeaderRectGenerator_Pic"}}},
    {{5}, {{{0, 1, 2, 3}, "ComboBoxRect_Generator_Pic"}}},
    {{8, 53, 59, 110, 111}, kEditPictures},
    {{15}, {{{0, 1}, "Progress_BackGround"}}},
    {{19}, {{{0, 1, 5}, "EditBox_Normal"}, {{2, 4}, "EditBox_Float"}}},
    {{20}, {{{0}, "Calendar_Background"}}},
    {{23}, {{{0, 1, 2, 3}, "PageTab_Not_Active"}, {{4}, "PageTab_Active"}}},
    {{24}, {{{0, 1, 2, 3}, "Main_PageTab_Not_Active"}, {{4}, "Main_PageTab_Active"}}},
    {{25}, {{{0, 1}, "RectGenerator_Pic"}}},
    {{26, 27, 41}, kRectTickStates},
    {{33, 38, 57}, {{{0}, "RectGenerator_Pic"}}},
    {{40, 50}, kRectFourStates},
    {{42}, {{{0, 1, 2, 3}, "Page_Normal"}}},
    {{56},
     {{{0}, "ComboBox_EditText_Normal"}, {{1}, "ComboBox_EditText_Disable"}, {{2, 7}, "ComboBox_EditText_Float"}}},
    {{81}, {{{0, 2}, "TouchPadButton_Normal"}, {{1}, "TouchPadButton_Disabled"}, {{3}, "TouchPadButton_Sink"}}},
    {{82, 84, 112}, kTouchButtonPictures},
    {{85, 86, 91, 97, 98, 100, 102, 104}, kTouchBoolPictures},
    {{87},
     {{{0, 2}, "TouchPadButtonBothside_Normal"},
      {{1}, "TouchPadButtonBothside_Disabled"},
      {{7}, "TouchPadButtonBothsideLeft"}}},
    {{88},
     {{{0, 2}, "TouchPadButtonCycle_Normal"},
      {{1}, "TouchPadButtonCycle_Disabled"},
      {{3}, "TouchPadButtonCycle_Sink"}}},
    {{92},
     {{{0, 2, 3}, "TouchPadPageTab_Not_Active"},
      {{1}, "TouchPadPageTab_Disabled"},
      {{4}, "TouchPadPageTab_Active"}}},
    {{93, 94, 95}, {{{0, 1, 2, 3}, "TouchPadPage_Normal"}}},
    {{107},
     {{{0}, "TouchPadButton_Normal"},
      {{1}, "TouchPadButton_Disabled"},
      {{2, 7}, "TouchPadButton_Selected"},
      {{3}, "TouchPadButton_Sink"}}},
    {{108, 109}, kTouchPresetPictures},
};

// The highest state number used in the tables, so a slot holds at least twelve records.
constexpr int32_t kLastState = 11;

}  // namespace

HUiInfoTable& HUiInfoTable::Instance() {
  static HUiInfoTable table;
  // Runs on each access, which after the first costs one flag test, so a caller cannot get an
  // unfilled table.
  table.Build();
  return table;
}

void HUiInfoTable::Build() {
  if (m_built) return;
  BuildColourRoles();
  BuildPictures();
  // Set last, once both passes are through; a second pass over the colours would wipe the picture
  // names.
  m_built = true;
}

void HUiInfoTable::BuildColourRoles() {
  // Whole records: they must be written before the pictures are bound.
  for (const KindRoles& row : kColourRows) {
    for (int32_t kind : row.kinds) {
      auto& slot = m_slots[static_cast<size_t>(kind)];
      const auto set = [&slot](int32_t state, const Roles& r) {
        // Starts from a fresh record, so the picture and margins of the slot go back to their
        // defaults along with the new roles.
        HUiInfo info;
        info.backRole = r.back;
        info.textRole = r.text;
        info.borderRole = r.border;
        slot[state] = info;
      };
      // The base roles go in first, for states 0 to 11. In the opposite order they would erase the
      // exceptions written by the next loop.
      for (int32_t state = 0; state <= kLastState; ++state) set(state, row.roles);
      for (const StateRoles& other : row.others)
        for (int32_t state : other.states) set(state, other.roles);
    }
  }
}

void HUiInfoTable::BuildPictures() {
  for (const KindPictures& row : kPictureRows) {
    for (int32_t kind : row.kinds) {
      for (const StatePicture& p : row.pictures) {
        for (int32_t state : p.states) {
          // Changes the record in place, which leaves the roles from the colour pass untouched.
          HUiInfo& info = m_slots[static_cast<size_t>(kind)][state];
          info.picture = p.name;
          // Zero margins mean that a record drawn through DrawItemPicture is stretched as a whole,
          // with no fixed corners.
          info.left = info.top = info.right = info.bottom = 0;
        }
      }
    }
  }
}

const HUiInfo& HUiInfoTable::Get(int32_t kind, int32_t state) {
  // Static because a reference to it is returned and has to stay valid after the call. A kind
  // outside the grid, such as -1, gets this record, so callers need no test of their own for it.
  static const HUiInfo kDefault;
  if (kind < 0 || kind >= kKinds) return kDefault;
  return m_slots[static_cast<size_t>(kind)][state];
}
