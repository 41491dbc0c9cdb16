#pragma once
// Pieces the bin's and the task list's dialogs share: a button made shown,
// and a button found again among a dialog's by its id.
#include <cstdint>
#include <vector>

class HButton;
class HCtrlAbstractFactory;
class HWidget;

HButton* MakeShownButton(HCtrlAbstractFactory* factory, HWidget* parent, int32_t id, int32_t x, int32_t y,
                         int32_t w, int32_t h, const char* text, int32_t focus);
// None when no button has the id.
HButton* FindButton(const std::vector<HButton*>& buttons, int32_t id);
