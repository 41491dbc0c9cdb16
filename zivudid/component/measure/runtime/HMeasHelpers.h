#pragma once
// Small stateless operations the measurement menus and the Zivudid rulers
// share.
#include <cstdint>

class HMeasMenuBuilder;
class HMenuElemPackageSpec;
class HMeasQualifier;
class HObject;
class HShapeDrawer;
struct HRect;

// Item entries on one measurement menu page.
constexpr int32_t MenuPageSize() { return 15; }
// The multi-encoder the drawing tools turn.
constexpr int32_t DrawerEncoderIdValue() { return 11; }

// The velocity an 8-bit spectrum sample stands for in a velocity range
// whose baseline sits at the range's middle: 128 is no velocity, each step
// away from it a 256th of the range, wrapping round the baseline as the
// sample's byte does. False (value untouched) for an empty range.
bool SampleToVelocity(float minimum, float maximum, uint8_t sample, float& value);

// Appends a separator to the menu; with the flag the builder then adds its
// "PW Scope" choice (mails 3442 and 3443), which takes the next slot of the
// menu function package but shows no row of its own.
void AddMenuSeparator(HMeasMenuBuilder& builder, HMenuElemPackageSpec& spec, bool withScope);

// The item's integer value for the qualifier in the current exam's
// measurement database, which the patient application (1660) names; false
// (value untouched) without a database or without a value.
bool ReadCurrentExamInt(int32_t& value, int32_t itemId, HMeasQualifier* qualifier, HObject& asker);

// The result rows' places: once per run each row's second word becomes
// 1060 and its third 800; later calls leave the rows alone. True when this
// call set them.
bool InitResultRowLayout(int32_t (*rows)[3], int32_t count);

// Hands the drawer its automatic marks' setting (nothing without a drawer).
void CallDrawerSet(HShapeDrawer* drawer, int32_t first, int32_t second, const HRect& area, bool flag);
