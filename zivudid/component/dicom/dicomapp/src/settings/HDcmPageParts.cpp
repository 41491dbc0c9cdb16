/*
 * Creates page controls through the dialog factory and reads their text back. Group comes first,
 * as its corner is the origin to which Label, Edit and Combo add their offsets. For numbers,
 * TextOf turns a missing control or text into an empty string, and WholeNumberOf parses the
 * result.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPageParts.h"

#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace HDcmPageParts {

Origin Group(HGraphObject* page, int32_t id, const char* caption, int32_t x, int32_t y, int32_t width, int32_t height) {
  HGroupBox* box = GetDialogFactory(0)->CreateGroupBox(page, id, x, y, width, height);
  if (caption) {
    box->SetText(Translate(caption));
    // The box's title label carries the caption; the box itself draws none.
    box->HWidget::SetText("");
  }
  // The corner in page coordinates: a label at 30, 60 in a group at 20, 40 lands at 50, 100.
  return {x, y};
}

void KeepHidden(HWidget* widget) {
  widget->Hide();
  // Showing the page shows only what may be shown.
  widget->SetVisibleFlag(false);
}

HLabel* Label(HGraphObject* page, Origin at, const char* text, int32_t x, int32_t y, int32_t width) {
  HLabel* label = GetDialogFactory(0)->CreateLabel(page, 0, at.x + x, at.y + y, width, 23);
  label->SetText(Translate(text));
  return label;
}

HEditText* Edit(HGraphObject* page, Origin at, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                uint16_t maxLength, HEditCtrlVerifier* verifier) {
  HEditText* edit = GetDialogFactory(0)->CreateEditText(page, id, at.x + x, at.y + y, width, height);
  edit->SetMaxLength(maxLength);
  // Null adds no verifier, as for the file name fields.
  if (verifier) edit->SetVerifier(verifier);
  return edit;
}

HComboBox* Combo(HGraphObject* page, Origin at, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                 const char* const* entries, int32_t count) {
  HComboBox* combo = GetDialogFactory(0)->CreateComboBox(page, id, at.x + x, at.y + y, width, height);
  for (int32_t i = 0; i < count; ++i) combo->InsertItem(Translate(entries[i]), -1, i, nullptr, 0);
  // The first entry is selected at once, so a filled list does not start without a choice.
  if (count > 0) combo->SetCurSel(0);
  return combo;
}

// The limit of 10 characters includes a sign. It lets 9999999999 through, which needs the 64-bit
// result, so callers check the range themselves. Negative text keeps its value, and "-1" looks the
// same as a refusal.
int64_t WholeNumberOf(const char* text) {
  if (!IsIntegerText(text) || std::strlen(text) > 10) return -1;
  return std::strtoll(text, nullptr, 10);
}

const char* TextOf(HEditText* edit) {
  const char* t = edit ? edit->GetText() : nullptr;
  return t ? t : "";
}

const char* TextOf(HComboBox* combo) {
  const char* t = combo ? combo->GetText() : nullptr;
  return t ? t : "";
}

}  // namespace HDcmPageParts
