/*
 * Fills the colour tables that painters read, one table per widget style. InstallColorRoles first
 * has ResetGroups put blank groups in place, then writes the same base table, kRoles, into every
 * style, and last overwrites the first five roles of styles 1 and 2. A base entry is either a
 * fixed colour or a key whose value is read from the layout table at that moment, so a later
 * layout change shows up only after another run. The result lives in the HColorRoleLib singleton.
 */
#include "zivudid/framework/simulator/HColorRoleLib.h"

#include "zivudid/framework/simulator/HLayoutInfoFile.h"

// Replaces the groups of all styles and so ends the life of the old ones: an HColorGroup pointer
// obtained from GetGroup before this call must not be used after it. The colours are not carried
// over, so the caller has to fill the new groups again.
void HColorRoleLib::ResetGroups(int32_t count) {
  // The count is cast to unsigned below, where -1 would turn into a request for 4294967295
  // colours. A group of zero roles is valid: it reads 0 for every role and ignores writes.
  if (count < 0) count = 0;
  for (auto& slot : m_groups) {
    auto fresh = std::make_unique<HColorGroup>(static_cast<uint32_t>(count));
    // The new group already exists when the slot is emptied, so a failed allocation leaves this
    // slot with its old group instead of null. Slots handled earlier in the loop then hold blank
    // groups already.
    std::unique_ptr<HColorGroup> old = std::move(slot);
    slot = std::move(fresh);
    old.reset();
  }
}

namespace {

// A role takes a fixed colour, or the value of a layout key when key is set.
struct RoleColor {
  // Handed to the layout table exactly as spelled here, and the spellings mix upper and lower
  // case, so a key must be copied literally.
  const char* key;
  // Read only when key is null; the 0 beside a key is a filler and not a default for it.
  uint32_t color;
};

// The position in the table is the role number, and the number at the start of each row is the
// role of its first entry: EditText_Normal_Font, last in the row marked 60, is role 69. Inserting
// or removing an entry shifts all later roles, so change entries in place. Too many entries do not
// compile, but too few do: the tail is then filled with null keys and colour 0, which reads as
// black.
constexpr RoleColor kRoles[HColorRoleLib::kRoleCount] = {
    /*   0 */ {nullptr, 0x000000}, {"COLOR_MAIN_LIGHT", 0}, {"COLOR_MAIN_HIGHLIGHT", 0}, {nullptr, 0x282828}, {"COLOR_CHAR_DARK", 0}, {nullptr, 0x010101}, {"Widget_Normal_LUBorderColor", 0}, {"Widget_Normal_RDBorderColor", 0}, {"WIDGET_NORMAL_FONT_COLOR", 0}, {nullptr, 0x010101},
    /*  10 */ {nullptr, 0x646EAA}, {nullptr, 0x646EAA}, {"WIDGET_DISABLE_FONT_COLOR", 0}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {"WIDGET_FLOAT_FONT_COLOR", 0}, {nullptr, 0x143A61}, {nullptr, 0x292F73}, {nullptr, 0x292F73},
    /*  20 */ {nullptr, 0xC8D4E6}, {nullptr, 0x010101}, {nullptr, 0x17254B}, {nullptr, 0x17254B}, {nullptr, 0x676D75}, {nullptr, 0x336FAE}, {nullptr, 0x236ED5}, {nullptr, 0x236ED5}, {nullptr, 0xAFB4F5}, {nullptr, 0x132B47},
    /*  30 */ {nullptr, 0x12386D}, {nullptr, 0x12386D}, {nullptr, 0xAFB4F5}, {nullptr, 0x153252}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0xA4BBD6}, {nullptr, 0x010101}, {nullptr, 0x666666}, {nullptr, 0x666666},
    /*  40 */ {nullptr, 0x666666}, {nullptr, 0x175583}, {nullptr, 0x254D76}, {nullptr, 0xBEC7CC}, {nullptr, 0xAFB4F5}, {nullptr, 0x007CC3}, {nullptr, 0x99FFFF}, {nullptr, 0x254D76}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5},
    /*  50 */ {nullptr, 0x153A61}, {nullptr, 0x0C182B}, {nullptr, 0x0C182B}, {nullptr, 0x828A95}, {nullptr, 0x0F0F0F}, {nullptr, 0x336699}, {nullptr, 0x336699}, {nullptr, 0x666666}, {nullptr, 0x153A61}, {nullptr, 0x0C182B},
    /*  60 */ {nullptr, 0x0C182B}, {nullptr, 0xBAC5D5}, {nullptr, 0x010101}, {nullptr, 0x005594}, {nullptr, 0x005594}, {nullptr, 0xBAC5D5}, {nullptr, 0x69819E}, {nullptr, 0x505A5D}, {nullptr, 0x505A5D}, {"EditText_Normal_Font", 0},
    /*  70 */ {nullptr, 0x595959}, {nullptr, 0x505A5D}, {nullptr, 0x505A5D}, {"EditText_Disable_Font", 0}, {nullptr, 0x69819E}, {nullptr, 0x0055DA}, {nullptr, 0x0055DA}, {"EditText_Float_Font", 0}, {nullptr, 0x69819E}, {nullptr, 0x26FF1B},
    /*  80 */ {nullptr, 0x26FF1B}, {"EditText_Active_Font", 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0x19283A}, {nullptr, 0x212F3B}, {nullptr, 0x45545F}, {nullptr, 0xFFFFFF}, {nullptr, 0},
    /*  90 */ {nullptr, 0x010101}, {nullptr, 0x005594}, {nullptr, 0x005594}, {nullptr, 0x010101}, {"ListView_LUBorder", 0}, {"ListView_RDBorder", 0}, {nullptr, 0xBDD5EF}, {nullptr, 0xBDD5EF}, {nullptr, 0xBDD5EF}, {nullptr, 0xBDD5EF},
    /* 100 */ {nullptr, 0x1C4745}, {nullptr, 0x2A2F36}, {nullptr, 0x2F3B48}, {nullptr, 0x2F6B18}, {nullptr, 0x202D3E}, {nullptr, 0x3E4B5C}, {nullptr, 0x202D3E}, {nullptr, 0x3E4B5C}, {nullptr, 0x546B80}, {nullptr, 0x869DB2},
    /* 110 */ {nullptr, 0x478873}, {nullptr, 0x8DCEB9}, {nullptr, 0x010101}, {nullptr, 0x485E7A}, {nullptr, 0xA8BBD6}, {nullptr, 0}, {nullptr, 0xAAAAAA}, {nullptr, 0x4A535D}, {nullptr, 0x010101}, {"Dialog_LUBorder", 0},
    /* 120 */ {"Dialog_RDBorder", 0}, {nullptr, 0x000046}, {nullptr, 0x336FAE}, {nullptr, 0x010101}, {nullptr, 0x254D76}, {nullptr, 0x254D76}, {nullptr, 0x191919}, {nullptr, 0x22252A}, {nullptr, 0x22252A}, {nullptr, 0},
    /* 130 */ {nullptr, 0}, {nullptr, 0}, {nullptr, 0x336699}, {nullptr, 0x152B65}, {nullptr, 0x152B65}, {nullptr, 0x5483D9}, {nullptr, 0x336699}, {nullptr, 0x152B65}, {nullptr, 0x152B65}, {nullptr, 0x5483D9},
    /* 140 */ {nullptr, 0x0F0F0F}, {nullptr, 0x000000}, {nullptr, 0x000000}, {nullptr, 0xAFB4F5}, {nullptr, 0x0F0F0F}, {nullptr, 0x000000}, {nullptr, 0x000000}, {nullptr, 0x666666}, {nullptr, 0x0D1125}, {nullptr, 0x646EAA},
    /* 150 */ {nullptr, 0x646EAA}, {nullptr, 0xAFB4F5}, {nullptr, 0x0D1125}, {nullptr, 0x646EAA}, {nullptr, 0x646EAA}, {nullptr, 0x666666}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
    /* 160 */ {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x1E1E1E}, {"Calendar_Selected_Day_RDBorderColor", 0}, {"Calendar_Selected_Day_Font", 0}, {"Calendar_CurrentMonth_Day", 0}, {"Calendar_IsNoCurrentMonth_Day", 0}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5},
    /* 170 */ {nullptr, 0xAFB4F5}, {"MULTITEXT_NORMAL_FONT_COLOR", 0}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {"MULTITEXT_FLOAT_FONT_COLOR", 0}, {nullptr, 0x010101}, {nullptr, 0x0F1F55}, {nullptr, 0x0F1F55}, {nullptr, 0x000000},
    /* 180 */ {nullptr, 0x33679B}, {nullptr, 0x33679B}, {nullptr, 0x010101}, {nullptr, 0x91A0B5}, {nullptr, 0x010101}, {nullptr, 0x464646}, {nullptr, 0x0F0F0F}, {nullptr, 0x91A0B5}, {nullptr, 0x0F0F0F}, {nullptr, 0x132B47},
    /* 190 */ {nullptr, 0x010101}, {nullptr, 0x91A0B5}, {nullptr, 0x010101}, {nullptr, 0x91A0B5}, {nullptr, 0x010101}, {nullptr, 0x464646}, {nullptr, 0x0F0F0F}, {nullptr, 0x91A0B5}, {nullptr, 0x0F0F0F}, {nullptr, 0x132B47},
    /* 200 */ {nullptr, 0x010101}, {nullptr, 0x91A0B5}, {nullptr, 0x010101}, {nullptr, 0x434C75}, {nullptr, 0x434C75}, {nullptr, 0x143A61}, {nullptr, 0x010101}, {nullptr, 0x666666}, {nullptr, 0x666666}, {nullptr, 0x666666},
    /* 210 */ {nullptr, 0x010101}, {nullptr, 0x434C75}, {nullptr, 0x434C75}, {nullptr, 0x336FAE}, {nullptr, 0x010101}, {nullptr, 0x434C75}, {nullptr, 0x434C75}, {nullptr, 0x132B47}, {nullptr, 0x0F0F0F}, {nullptr, 0x434C75},
    /* 220 */ {nullptr, 0x434C75}, {nullptr, 0xAFB4F5}, {nullptr, 0x496281}, {"MENUITEMELEM_NORMAL_LUBORDERCOLOR", 0}, {nullptr, 0x2E2E2E}, {"MENUITEMELEM_NORMAL_FONT_COLOR", 0}, {nullptr, 0x2F2E52}, {nullptr, 0x2E2E2E}, {nullptr, 0x2E2E2E}, {"MENUITEMELEM_DISABLE_FONT_COLOR", 0},
    /* 230 */ {nullptr, 0x807FFE}, {"MENUITEMELEM_FLOAT_LUBORDERCOLOR", 0}, {nullptr, 0x2E2E2E}, {"MENUITEMELEM_FLOAT_FONT_COLOR", 0}, {nullptr, 0x8080FF}, {"MENUITEMELEM_SINK_LUBORDERCOLOR", 0}, {nullptr, 0x2E2E2E}, {"MENUITEMELEM_SINK_FONT_COLOR", 0}, {nullptr, 0x132B46}, {nullptr, 0x2E2E2E},
    /* 240 */ {nullptr, 0x2E2E2E}, {"MENUITEMELEM_SELECTED_FONT_COLOR", 0}, {nullptr, 0x3D6098}, {nullptr, 0x0C2E51}, {nullptr, 0x0C2E51}, {nullptr, 0xBED9F8}, {nullptr, 0x336799}, {nullptr, 0x0C2E51}, {nullptr, 0x0C2E51}, {nullptr, 0x4C4C4C},
    /* 250 */ {nullptr, 0x336799}, {nullptr, 0x336EAD}, {nullptr, 0x336EAD}, {nullptr, 0xBED9F8}, {nullptr, 0x336799}, {nullptr, 0x132B46}, {nullptr, 0x132B46}, {nullptr, 0xBED9F8}, {nullptr, 0x336799}, {nullptr, 0x132B46},
    /* 260 */ {nullptr, 0x132B46}, {nullptr, 0xBED9F8}, {nullptr, 0x474682}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x0F0F0F}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101},
    /* 270 */ {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0xA4BBD6}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0x010101},
    /* 280 */ {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0x292847}, {nullptr, 0x010101}, {nullptr, 0x010101},
    /* 290 */ {nullptr, 0xA4BBD6}, {nullptr, 0x121623}, {nullptr, 0x000000}, {nullptr, 0x000000}, {nullptr, 0xAFB4F5}, {nullptr, 0x121623}, {nullptr, 0xA0A0A0}, {nullptr, 0xA0A0A0}, {nullptr, 0xAFB4F5}, {nullptr, 0x121623},
    /* 300 */ {nullptr, 0x336FAE}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x0F0F0F}, {nullptr, 0x4F4F4F}, {nullptr, 0x4F4F4F}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5},
    /* 310 */ {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5},
    /* 320 */ {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x010101}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x000000}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {"HELPBAR_FONT_COLOR", 0},
    /* 330 */ {nullptr, 0x010101}, {nullptr, 0xC8D4E6}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x666666}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0xBED9F8},
    /* 340 */ {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x69819C}, {"ComBoBox_Normal_Font", 0}, {nullptr, 0x565656}, {nullptr, 0x565656}, {nullptr, 0x969696}, {nullptr, 0x4B4B4B}, {nullptr, 0x404040}, {nullptr, 0x404040},
    /* 350 */ {nullptr, 0x69819C}, {nullptr, 0xFFFFFF}, {nullptr, 0x565656}, {nullptr, 0x565656}, {nullptr, 0x69819C}, {"ComBoBox_Float_Font", 0}, {nullptr, 0x565656}, {nullptr, 0x565656}, {nullptr, 0x143A61}, {nullptr, 0x292F73},
    /* 360 */ {nullptr, 0x292F73}, {nullptr, 0xC8D4E6}, {nullptr, 0x010101}, {nullptr, 0x17254B}, {nullptr, 0x17254B}, {nullptr, 0x676D75}, {nullptr, 0x336FAE}, {nullptr, 0x236ED5}, {nullptr, 0x236ED5}, {nullptr, 0xAFB4F5},
    /* 370 */ {nullptr, 0x132B47}, {nullptr, 0x12386D}, {nullptr, 0x12386D}, {nullptr, 0xAFB4F5}, {nullptr, 0x2E2E2E}, {nullptr, 0x000000}, {nullptr, 0x000000}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101},
    /* 380 */ {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x010101}, {nullptr, 0x75879E}, {nullptr, 0x28285A}, {nullptr, 0x336FAE}, {nullptr, 0x8CB9F4}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x000046},
    /* 390 */ {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0xAFB4F5}, {nullptr, 0x384667}, {nullptr, 0x384667}, {nullptr, 0x384667}, {nullptr, 0x384667}, {"RESULTWINDOW_FIX_COLOR", 0}, {nullptr, 0xFAFAFA}, {nullptr, 0x00FF00},
    /* 400 */ {nullptr, 0},
};

// The roles in which the styles differ.
constexpr uint32_t kStyle1Roles[] = {0, 5000836, 11515125, 5928082, 6581930};
// Both style tables are indexed by role from 0 and hold the same 0x00RRGGBB values as kRoles, only
// written in decimal. Here 12175320 is 0xB9C7D8, used for roles 2 and 4, and 2631720 is 0x282828,
// which is what kRoles gives role 3 anyway. In the table for style 1, 11515125 is 0xAFB4F5. Role 0
// is black in all three styles.
constexpr uint32_t kStyle2Roles[] = {0, 3823991, 12175320, 2631720, 12175320};

}  // namespace

// Can be run again at any time the layout values have changed, because it starts from blank groups
// and depends on nothing from an earlier run. Colours set through the library by other code in the
// meantime are lost.
void InstallColorRoles() {
  HColorRoleLib& lib = HColorRoleLib::Instance();
  // Has to come first: until the groups exist GetGroup returns null, and the loop below uses its
  // result without a check.
  lib.ResetGroups(HColorRoleLib::kRoleCount);
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  // Every style gets the full base table, 3 times 401 writes, so a role without a style colour of
  // its own looks the same in all three.
  for (int32_t style = 0; style < HColorRoleLib::kStyles; ++style) {
    HColorGroup* group = lib.GetGroup(style);
    for (int32_t role = 0; role < HColorRoleLib::kRoleCount; ++role) {
      const RoleColor& r = kRoles[role];
      // A key takes precedence over the fixed colour. The layout value is stored as it comes, with
      // no check here that it fits into 0x00RRGGBB.
      group->SetColor(role, r.key ? static_cast<uint32_t>(layout.GetValue(r.key)) : r.color);
    }
  }
  // Must follow the loop above, which would otherwise write the base colours over these. The 5 is
  // the length of both style tables and has to change together with them, or entries are left out
  // or read past the end.
  for (int32_t role = 0; role < 5; ++role) {
    // SetColor takes the style first and then the role, while the library's GetColor takes them
    // the other way round; both are int32_t, so a swap compiles. Role 1 ends up as the value of
    // COLOR_MAIN_LIGHT in style 0, 0x4C4E84 in style 1 and 0x3A5977 in style 2. The layout keys of
    // roles 1, 2 and 4 therefore show only in style 0.
    lib.SetColor(1, role, kStyle1Roles[role]);
    lib.SetColor(2, role, kStyle2Roles[role]);
  }
}
