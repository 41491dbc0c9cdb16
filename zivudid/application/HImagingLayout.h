/*
 * Declares one global per layout key, which LoadImagingLayoutVariables fills from the layout
 * table. Two list macros carry the names, and the declarations here as well as the definitions,
 * the counts and the loading in the source file are expanded from them. A reader has to come after
 * the load, and it cannot tell a key the table lacks from a real zero. The two body-mark functions
 * stand apart from these variables: one maps a layout and an image id to a slot number, the other
 * joins item rectangles into one.
 */
#pragma once
// The imaging screens' layout variables: image windows, cine bars, parameter
// areas, colour and gray bars and labels, read once from the layout table
// (after the architecture loaded it) so that the display modes and views
// need not ask the table each time. Also the body-mark slot of an image in a
// display layout and the bounding rectangle of body-mark items.
#include <cstdint>

#include "zivudid/framework/simulator/HRegion.h"

// Position and size keys (signed 16-bit values), in loading order; the key
// names are the layout table's, irregular spellings included.
#define HAL_IMAGING_LAYOUT_POSITIONS(X) \
    X(SingleBWinStartX) X(SingleBWinStartY) X(SingleBWinWidth) X(SingleBWinHeight) X(SingleBEcgWinStartX) \
    X(SingleBEcgWinStartY) X(SingleBEcgWinWidth) X(SingleBEcgWinHeight) X(SingleMWinStartX) X(SingleMWinStartY) \
    X(SingleMWinWidth) X(SingleMWinHeight) X(SingleMEcgWinStartX) X(SingleMEcgWinStartY) X(SingleMEcgWinWidth) \
    X(SingleMEcgWinHeight) X(SingleDWinStartX) X(SingleDWinStartY) X(SingleDWinWidth) X(SingleDWinHeight) \
    X(SingleDEcgWinStartX) X(SingleDEcgWinStartY) X(SingleDEcgWinWidth) X(SingleDEcgWinHeight) X(BBLWinStartX) \
    X(BBLWinStartY) X(BBRWinStartX) X(BBRWinStartY) X(BBWinWidth) X(BBWinHeight) X(BBLEcgWinStartX) \
    X(BBLEcgWinStartY) X(BBREcgWinStartX) X(BBREcgWinStartY) X(BBEcgWinWidth) X(BBEcgWinHeight) \
    X(BBDREcgWinStartX) X(BBDREcgWinStartY) X(BBDREcgWinWidth) X(BBDREcgWinHeight) X(MB_MWinStartX) \
    X(MB_MWinStartY) X(MB_MWinWidth) X(MB_MWinHeight) X(MB_BWinStartX) X(MB_BWinStartY) X(MB_BWinWidth) \
    X(MB_BWinHeight) X(MB_EcgWinStartX) X(MB_EcgWinStartY) X(MB_EcgWinWidth) X(MB_EcgWinHeight) X(DB_DWinStartX) \
    X(DB_DWinStartY) X(DB_DWinWidth) X(DB_DWinHeight) X(DB_BWinStartX) X(DB_BWinStartY) X(DB_BWinWidth) \
    X(DB_BWinHeight) X(DB_EcgWinStartX) X(DB_EcgWinStartY) X(DB_EcgWinWidth) X(DB_EcgWinHeight) \
    X(MBUp11WinStartX) X(MBUp11WinStartY) X(MBUp11WinWidth) X(MBUp11WinHeight) X(MBDown11WinStartX) \
    X(MBDown11WinStartY) X(MBDown11WinWidth) X(MBDown11WinHeight) X(MBDown11EcgWinStartX) \
    X(MBDown11EcgWinStartY) X(MBDown11EcgWinWidth) X(MBDown11EcgWinHeight) X(DBDown11WinStartX) \
    X(DBDown11WinStartY) X(DBDown11WinWidth) X(DBDown11WinHeight) X(DBDown11EcgWinStartX) \
    X(DBDown11EcgWinStartY) X(DBDown11EcgWinWidth) X(DBDown11EcgWinHeight) X(MBUp12WinStartX) X(MBUp12WinStartY) \
    X(MBUp12WinWidth) X(MBUp12WinHeight) X(MBDown12WinStartX) X(MBDown12WinStartY) X(MBDown12WinWidth) \
    X(MBDown12WinHeight) X(MBDown12EcgWinStartX) X(MBDown12EcgWinStartY) X(MBDown12EcgWinWidth) \
    X(MBDown12EcgWinHeight) X(DBDown12WinStartX) X(DBDown12WinStartY) X(DBDown12WinWidth) X(DBDown12WinHeight) \
    X(DBDown12EcgWinStartX) X(DBDown12EcgWinStartY) X(DBDown12EcgWinWidth) X(DBDown12EcgWinHeight) \
    X(DMB_D_WinStartX) X(DMB_D_WinStartY) X(DMB_D_WinWidth) X(DMB_D_WinHeight) X(DMB_M_WinStartX) \
    X(DMB_M_WinStartY) X(DMB_M_WinWidth) X(DMB_M_WinHeight) X(DMB_B_WinStartX) X(DMB_B_WinStartY) \
    X(DMB_B_WinWidth) X(DMB_B_WinHeight) X(DMB_Ecg_WinStartX) X(DMB_Ecg_WinStartY) X(DMB_Ecg_WinWidth) \
    X(DMB_Ecg_WinHeight) X(FourB_B1_WinStartX) X(FourB_B1_WinStartY) X(FourB_B1Ecg_WinStartX) \
    X(FourB_B1Ecg_WinStartY) X(FourB_B2_WinStartX) X(FourB_B2_WinStartY) X(FourB_B2Ecg_WinStartX) \
    X(FourB_B2Ecg_WinStartY) X(FourB_B3_WinStartX) X(FourB_B3_WinStartY) X(FourB_B3Ecg_WinStartX) \
    X(FourB_B3Ecg_WinStartY) X(FourB_B4_WinStartX) X(FourB_B4_WinStartY) X(FourB_B4Ecg_WinStartX) \
    X(FourB_B4Ecg_WinStartY) X(FourB_WinWidth) X(FourB_WinHeight) X(FourB_Ecg_WinWidth) X(FourB_Ecg_WinHeight) \
    X(DualMBUp11WinStartX_L) X(DualMBUp11WinStartY_L) X(DualMBUp11WinWidth_L) X(DualMBUp11WinHeight_L) \
    X(DualMBDown11WinStartX_L) X(DualMBDown11WinStartY_L) X(DualMBDown11WinWidth_L) X(DualMBDown11WinHeight_L) \
    X(DualMBDown11EcgWinStartX_L) X(DualMBDown11EcgWinStartY_L) X(DualMBDown11EcgWinWidth_L) \
    X(DualMBDown11EcgWinHeight_L) X(DualMBUp11WinStartX_R) X(DualMBUp11WinStartY_R) X(DualMBUp11WinWidth_R) \
    X(DualMBUp11WinHeight_R) X(DualMBDown11WinStartX_R) X(DualMBDown11WinStartY_R) X(DualMBDown11WinWidth_R) \
    X(DualMBDown11WinHeight_R) X(DualMBDown11EcgWinStartX_R) X(DualMBDown11EcgWinStartY_R) \
    X(DualMBDown11EcgWinWidth_R) X(DualMBDown11EcgWinHeight_R) X(ThreeD_WinStartX) X(ThreeD_WinStartY) \
    X(ThreeD_WinWidth) X(ThreeD_WinHeight) X(WideView_WinStartX) X(WideView_WinStartY) X(WideView_WinWidth) \
    X(WideView_WinHeight) X(CineBarWidth) X(CineBarHeight) X(CineBarPos_SingleB_X) X(CineBarPos_SingleB_Y) \
    X(CineBarPos_DualB_Left_X) X(CineBarPos_DualB_Left_Y) X(CineBarPos_DualB_Right_X) \
    X(CineBarPos_DualB_Right_Y) X(CineBarPos_QuadB_LT_X) X(CineBarPos_QuadB_LT_Y) X(CineBarPos_QuadB_LD_X) \
    X(CineBarPos_QuadB_LD_Y) X(CineBarPos_QuadB_RT_X) X(CineBarPos_QuadB_RT_Y) X(CineBarPos_QuadB_RD_X) \
    X(CineBarPos_QuadB_RD_Y) X(CineBarPos_1D2D_UD11_2D_X) X(CineBarPos_1D2D_UD11_2D_Y) \
    X(CineBarPos_1D2D_UD11_1D_X) X(CineBarPos_1D2D_UD11_1D_Y) X(CineBarPos_1D2D_UD12_2D_X) \
    X(CineBarPos_1D2D_UD12_2D_Y) X(CineBarPos_1D2D_UD12_1D_X) X(CineBarPos_1D2D_UD12_1D_Y) \
    X(CineBarPos_1D2D_LR_2D_X) X(CineBarPos_1D2D_LR_2D_Y) X(CineBarPos_1D2D_LR_1D_X) X(CineBarPos_1D2D_LR_1D_Y) \
    X(CineBarPos_BMD_B_X) X(CineBarPos_BMD_B_Y) X(CineBarPos_BMD_MD_X) X(CineBarPos_BMD_MD_Y) \
    X(CineBarPos_Single1D_X) X(CineBarPos_Single1D_Y) X(CineBarPos_VR_X) X(CineBarPos_VR_Y) \
    X(CineBarPos_Dual_1D2D_UD11_2D_X_L) X(CineBarPos_Dual_1D2D_UD11_2D_Y_L) X(CineBarPos_Dual_1D2D_UD11_1D_X_L) \
    X(CineBarPos_Dual_1D2D_UD11_1D_Y_L) X(CineBarPos_Dual_1D2D_UD11_2D_X_R) X(CineBarPos_Dual_1D2D_UD11_2D_Y_R) \
    X(CineBarPos_Dual_1D2D_UD11_1D_X_R) X(CineBarPos_Dual_1D2D_UD11_1D_Y_R) X(CineBarPos_Dual_1D2D_UD12_2D_X_L) \
    X(CineBarPos_Dual_1D2D_UD12_2D_Y_L) X(CineBarPos_Dual_1D2D_UD12_1D_X_L) X(CineBarPos_Dual_1D2D_UD12_1D_Y_L) \
    X(CineBarPos_Dual_1D2D_UD12_2D_X_R) X(CineBarPos_Dual_1D2D_UD12_2D_Y_R) X(CineBarPos_Dual_1D2D_UD12_1D_X_R) \
    X(CineBarPos_Dual_1D2D_UD12_1D_Y_R) X(SingleBParamAreaStartX) X(SingleBParamAreaStartY) \
    X(SingleBColorLevelBarStartX) X(SingleBColorLevelBarStartY) X(SingleBGrayScaleStartX) \
    X(SingleBGrayScaleStartY) X(SingleBTopLabelStartX) X(SingleBTopLabelStartY) X(SingleBBottomLabelStartX) \
    X(SingleBBottomLabelStartY) X(BBParamAreaStartX) X(BBParamAreaStartY) X(BBLeftColorLevelBarStartX) \
    X(BBLeftColorLevelBarStartY) X(BBRightColorLevelBarStartX) X(BBRightColorLevelBarStartY) \
    X(BBLeftGrayScaleStartX) X(BBLeftGrayScaleStartY) X(BBRightGrayScaleStartX) X(BBRightGrayScaleStartY) \
    X(BBLeftTopLabelStartX) X(BBLeftTopLabelStartY) X(BBRightTopLabelStartX) X(BBRightTopLabelStartY) \
    X(BBLeftBottomLabelStartX) X(BBLeftBottomLabelStartY) X(BBRightBottomLabelStartX) \
    X(BBRightBottomLabelStartY) X(QB_LeftUp_ParamAreaStartX) X(QB_LeftUp_ParamAreaStartY) \
    X(QB_RightUp_ParamAreaStartX) X(QB_RightUp_ParamAreaStartY) X(QB_LeftDown_ParamAreaStartX) \
    X(QB_LeftDown_ParamAreaStartY) X(QB_RightDown_ParamAreaStartX) X(QB_RightDown_ParamAreaStartY) \
    X(SingleMParamAreaStartX) X(SingleMParamAreaStartY) X(MBLRParamAreaStartX) X(MBLRParamAreaStartY) \
    X(MBU1D1ParamAreaStartX) X(MBU1D1ParamAreaStartY) X(MBU1D2ParamAreaStartX) X(MBU1D2ParamAreaStartY) \
    X(SingleDParamAreaStartX) X(SingleDParamAreaStartY) X(DBLRParamAreaStartX) X(DBLRParamAreaStartY) \
    X(DBU1D1ParamAreaStartX) X(DBU1D1ParamAreaStartY) X(DBU1D2ParamAreaStartX) X(DBU1D2ParamAreaStartY) \
    X(DMBParamAreaStartX) X(DMBParamAreaStartY) X(SingleMColorLevelBarStartX) X(SingleMColorLevelBarStartY) \
    X(SinglemGrayLevelBarStartX) X(SingleMGrayScaleStartY) X(SingleMTopLabelStartX) X(SingleMTopLabelStartY) \
    X(SingleMBottomLabelStartX) X(SingleMBottomLabelStartY) X(LRColorLevelBarStartX) X(LRColorLevelBarStartY) \
    X(LRGrayScaleStartX) X(LRGrayScaleStartY) X(LRTopLabelStartX) X(LRTopLabelStartY) X(LRBottomLabelStartX) \
    X(LRBottomLabelStartY) X(U1D1ColorLevelBarStartX) X(U1D1ColorLevelBarStartY) X(U1D1GrayScaleStartX) \
    X(U1D1GrayScaleStartY) X(U1D1TopLabelStartX) X(U1D1TopLabelStartY) X(U1D1BottomLabelStartX) \
    X(U1D1BottomLabelStartY) X(U1D2ColorLevelBarStartX) X(U1D2ColorLevelBarStartY) X(U1D2GrayScaleStartX) \
    X(U1D2GrayScaleStartY) X(U1D2TopLabelStartX) X(U1D2TopLabelStartY) X(U1D2BottomLabelStartX) \
    X(U1D2BottomLabelStartY) X(SingleDGrayScaleStartX) X(SingleDGrayScaleStartY) X(DMBColorLevelBarStartX) \
    X(DMBColorLevelBarStartY) X(DMBGrayScaleStartX) X(DMBGrayScaleStartY) X(PARAM_AREA_POSI_X) \
    X(PARAM_AREA_POSI_Y) X(PARAM_AREA_DOCK_WIDTH) X(HEARTRATEMARK_POSI_X) X(HEARTRATEMARK_POSI_Y) \
    X(HEARTRATEMARK_WIDTH) X(HEARTRATEMARK_HEIGHT) X(APOWER_POSI_X) X(APOWER_POSI_Y) X(PROBE_NAME_POSI_X) \
    X(PROBE_NAME_POSI_Y) X(PROBE_NAME_WIDTH) X(PROBE_NAME_HEIGHT) X(D_ANGLE_LABLE_X) X(D_ANGLE_LABLE_Y) \
    X(LR_D_ANGLE_LABLE_X) X(LR_D_ANGLE_LABLE_Y) X(UD_D_ANGLE_LABLE_X) X(UD_D_ANGLE_LABLE_Y) \
    X(UD2_D_ANGLE_LABLE_X) X(UD2_D_ANGLE_LABLE_Y) X(CONTRAST_TIMER_CURRENT_LABEL_X) \
    X(CONTRAST_TIMER_CURRENT_LABEL_Y) X(CONTRAST_TIMER_START_LABEL_X) X(CONTRAST_TIMER_START_LABEL_Y) \
    X(CONTRAST_TIMER_OFFSET_LABEL_X) X(CONTRAST_TIMER_OFFSET_LABEL_Y)

// Colour keys (0x00RRGGBB).
#define HAL_IMAGING_LAYOUT_COLOURS(X) \
    X(Kavrin_MOVE_LINE_COLOR) X(Kavrin_B_AXIS_COLOR) X(Kavrin_PARAITEM_NORMAL_BGCOLOR) \
    X(Kavrin_PARAITEM_NORMAL_FGCOLOR) X(Kavrin_PARAITEM_ACTIVE_BGCOLOR) X(Kavrin_PARAITEM_ACTIVE_FGCOLOR) \
    X(Kavrin_PARAITEM_HLIGHT_FGCOLOR)

namespace ImagingLayout {
// Turns one list name into a declaration, so SingleBWinWidth becomes "extern int16_t
// SingleBWinWidth;". It gives no storage, so the header can be included by many source files while
// the variable is defined once, where the same list is expanded with "= 0". The type has to be the
// same in both expansions, or the definition conflicts with this declaration.
#define HAL_DECLARE_POSITION(name) extern int16_t name;
// Colours need 32 bits: 0xAFB4F5 cut to a position's 16 bits would be 0xB4F5 and lose its red
// part, 0xAF. The list a name stands in therefore decides both its type and how its table value is
// converted, and a colour key does not belong among the positions.
#define HAL_DECLARE_COLOUR(name) extern uint32_t name;
// Expanded inside the namespace, so the names are reached as ImagingLayout::SingleBWinWidth and do
// not clash with globals elsewhere. Each entry is at once a variable name and, turned into text, a
// key of the table. Tidying up a spelling such as SinglemGrayLevelBarStartX would compile once its
// users follow, but would then ask the table for another key. A name listed twice passes here, as
// an extern declaration may be repeated, and fails at its second definition in the source file.
HAL_IMAGING_LAYOUT_POSITIONS(HAL_DECLARE_POSITION)
HAL_IMAGING_LAYOUT_COLOURS(HAL_DECLARE_COLOUR)
#undef HAL_DECLARE_POSITION
#undef HAL_DECLARE_COLOUR

// Fixed colours that go with the elements before them: the dual M/B gray
// scale (the curve scale and the gray-scale labels take the first pair),
// the acoustic power text and the probe name.
extern uint32_t DualMBGrayScaleColors[4];
// Filled by the loader from constants in the code, not from the table: entry 0 becomes 0xAFB4F5
// and entry 1 becomes 0x010101. Both are zero before the load, like the table's variables. The
// array is writable, and a further load puts these two values back.
extern uint32_t APowerColors[2];
// Gets the same two values as APowerColors, through one chained assignment per entry, but is an
// array of its own: a later write to one leaves the other alone. To load a different colour for
// just one of them, that assignment has to be split.
extern uint32_t ProbeNameColors[2];

// The length of the position list, checked when the source file is compiled: each entry expands to
// +1 behind a 0, so three names would give 0 +1 +1 +1 = 3. Adding or removing a key means changing
// this number in the same edit, or the build stops. The check compares lengths and not names, so a
// misspelt key passes it and is loaded as 0.
constexpr int32_t kPositionCount = 343;
// Checked in the same way against the colour list. As the two lists are counted apart, moving a
// name from one to the other breaks both checks, although the total stays at 350.
constexpr int32_t kColourCount = 7;
}  // namespace ImagingLayout

// Fills every variable from the layout table; a missing key gives 0.
void LoadImagingLayoutVariables();

// The body-mark slot of an image (by its object id) in a display layout
// type, or -1.
int32_t GetBodyMarkSlot(int32_t layoutType, int32_t imageId);

// A body-mark item's place on the screen.
struct HBodyMarkItemRect {
  // x and y give the near corner; the far one is derived by adding the size, so x 10 with width 30
  // ends at 40. The defaults describe an item without a size, which adds nothing to the bounding
  // rectangle wherever it lies. Items at 10,10 sized 20 by 20 and at 50,40 sized 10 by 10 are
  // covered by the rectangle from 10,10 to 60,50.
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// The smallest rectangle covering every non-empty item; empty for none.
HRect GetItemsBoundingRect(const HBodyMarkItemRect* items, int32_t count);
