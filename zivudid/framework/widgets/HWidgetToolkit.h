#pragma once
// Start-up of the widget toolkit: the system layer builds its own children
// (help-bar manager, common-dialog manager) through it. Called once before
// the screen is created.
#include <cstdint>

class HCoolBar;
class HGraphObject;
class HSysToolBar;

void InstallWidgetToolkit();

// The cool bar of the cursor tool bars (object 25) at the layout's x and the
// given y, with one bar for each context the layout switches on.
HCoolBar* CreateCursorCoolBar(HGraphObject* parent, int32_t y);

// The system tool bar of status icons (object 24), anchored at the layout's
// corner; the screen puts it on its topmost layer, where its popup opens too.
HSysToolBar* CreateSystemToolBar(HGraphObject* parent);
