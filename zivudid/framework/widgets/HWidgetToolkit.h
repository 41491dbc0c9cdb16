#pragma once
// Start-up of the widget toolkit: the system layer builds its own children
// (help-bar manager, common-dialog manager) through it. Called once before
// the screen is created.
#include <cstdint>

class HCoolBar;
class HGraphObject;

void InstallWidgetToolkit();

// The cool bar of the cursor tool bars (object 25) at the layout's x and the
// given y, with one bar for each context the layout switches on.
HCoolBar* CreateCursorCoolBar(HGraphObject* parent, int32_t y);
