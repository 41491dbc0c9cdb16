#pragma once
// The Setup entries of the preset editors of this area: the touch-panel
// layout page and the probe-to-pattern map editor. Called at start-up after
// the Setup tree is installed.
#include <cstdint>

// The function that opens the touch-panel layout page.
constexpr int32_t FUNC_TOUCH_PRESET_PAGE = 0xC0F0;

void RegisterPresetEditorPages();
