#pragma once
// What the DICOM settings pages build alike. A page's controls are its own
// children, placed by the offsets of the group they belong to, so that
// every child mail reaches the page; the groups only frame them.
#include <cstdint>

class HComboBox;
class HEditCtrlVerifier;
class HEditText;
class HGraphObject;
class HGroupBox;
class HLabel;
class HWidget;

namespace HDcmPageParts {
constexpr int32_t kPageWidth = 824, kPageHeight = 738;
// The port a new remote service or a refused port field shows.
constexpr const char* kDefaultPort = "104";
// List selection modes.
constexpr int32_t kSingleRow = 0, kMultipleRows = 1;

struct Origin {
  int32_t x = 0, y = 0;
};
// A group box (drawn behind what follows it) and the origin of its controls.
Origin Group(HGraphObject* page, int32_t id, const char* caption, int32_t x, int32_t y, int32_t width, int32_t height);
// Hides a control for good: it keeps its value but is never shown.
void KeepHidden(HWidget* widget);
HLabel* Label(HGraphObject* page, Origin at, const char* text, int32_t x, int32_t y, int32_t width = 150);
HEditText* Edit(HGraphObject* page, Origin at, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                uint16_t maxLength, HEditCtrlVerifier* verifier);
HComboBox* Combo(HGraphObject* page, Origin at, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                 const char* const* entries, int32_t count);
// The value of a whole-number text (a sign, then digits), or -1 when the
// text is none or too long to be a 32-bit value.
int64_t WholeNumberOf(const char* text);
// The text of an edit or combo box, never null.
const char* TextOf(HEditText* edit);
const char* TextOf(HComboBox* combo);
}  // namespace HDcmPageParts
