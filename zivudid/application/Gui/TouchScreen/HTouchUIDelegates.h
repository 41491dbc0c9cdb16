#pragma once
// The plain look of the touch keys and the touch keyboard, and the builders
// through which the touch control factory makes them.
#include "zivudid/application/look/HFieldDelegates.h"

class HUIManager;

// Touch keys keep the skin's look, answer its questions from the key and
// build the key.
class HTouchButtonUIDel : public HTouchKeyLookUIDel {
 public:
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;

 protected:
  bool IsLit(HWidget* widget) override;
  const HImage* KeyIcon(HWidget* widget) override;
};

// The keyboard keeps the skin's look and adds its builder.
class HTouchKeyBoardBuilderUIDel : public HTouchKeyBoardUIDel {
 public:
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
};

// Puts the looks in place for the touch kinds.
void RegisterTouchDelegates(HUIManager& ui);
