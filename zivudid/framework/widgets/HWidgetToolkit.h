#pragma once
// Start-up of the widget toolkit: the system layer builds its own children
// (help-bar manager, common-dialog manager) through it. Called once before
// the screen is created.
void InstallWidgetToolkit();
