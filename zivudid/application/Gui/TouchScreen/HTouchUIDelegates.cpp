/*
 * Connects the touch keys and the touch keyboard to the UI manager, which finds a delegate by
 * widget kind. Each delegate both builds its widget and, for keys, answers the look's questions
 * from the key's own state. RegisterTouchDelegates also installs the maker for the zoom
 * navigation's buttons.
 */
#include "zivudid/application/Gui/TouchScreen/HTouchUIDelegates.h"

#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HTouchPadUIDel.h"

// A widget that is not an HTouchButton gets the base look's answer.
bool HTouchButtonUIDel::IsLit(HWidget* widget) {
  auto* key = dynamic_cast<HTouchButton*>(widget);
  return key ? key->IsKeyHighlighted() : HTouchKeyLookUIDel::IsLit(widget);
}

const HImage* HTouchButtonUIDel::KeyIcon(HWidget* widget) {
  auto* key = dynamic_cast<HTouchButton*>(widget);
  // Null means the key has no picture.
  if (!key || key->GetPictureName().empty()) return nullptr;
  return HIconLib::Instance().GetIcon(key->GetPictureName().c_str(), true);
}

HWidget* HTouchButtonUIDel::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                   int32_t height, HCtrlAbstractFactory*) {
  return new HTouchButton(parent, id, x, y, width, height);
}

HWidget* HTouchKeyBoardBuilderUIDel::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                            int32_t height, HCtrlAbstractFactory*) {
  return new HTouchKeyBoard(parent, id, x, y, width, height);
}

namespace {
// The zoom navigation's touch buttons: picture keys of the touch look.
HWidget* MakeZoomNaviButton(HObject* parent, int32_t id, int32_t x, int32_t y, const char* picture) {
  constexpr int32_t kSize = HPostZoomImageView::kButtonSize;
  // Made through the touch factory, not with new, so the factory decides which key is built.
  HTouchButton* b = CreateTouchKey(GetTouchCtrlFactory(), parent, id, x, y, kSize, kSize);
  b->SetPictureName(picture);
  return b;
}
}  // namespace

void RegisterTouchDelegates(HUIManager& ui) {
  SetZoomNaviButtonMaker(&MakeZoomNaviButton);
  ui.RegisterDelegate(61, new HTouchButtonUIDel);
  // 62 has to equal TOUCH_KEYBOARD_KIND, which HTouchKeyBoard::GetKind returns.
  ui.RegisterDelegate(62, new HTouchKeyBoardBuilderUIDel);
  // The touch pads' buttons and pop-ups, which the touch panels show.
  for (int32_t kind = 82; kind <= 112; ++kind)
    if (IsTouchPadKind(kind)) ui.RegisterDelegate(kind, new HTouchPadUIDel(kind));
}
