#pragma once
// The look of the interface at start-up: colour groups and UI delegates,
// built once before and once after the layout values are in place, and the
// layout values themselves (built-in values, then the product's layout file).
#include <cstdint>
#include <span>

class HColorGroup;

// The colour groups of style 0 (dialog controls) and style 1 (imaging screen
// and touch panel), as the last delegate set-up left them.
extern HColorGroup* g_dialogColorGroup;
extern HColorGroup* g_imageColorGroup;

// The widget kinds that get a delegate, in registration order.
std::span<const int32_t> RegisteredDelegateKinds();

// Rebuilds the three colour groups from the layout values as they are now and
// registers a new delegate for every kind (each replaces the one before).
void CreateUIDelegates();

// The configuration key that names the layout file for this maker.
const char* LayoutFileKey(const char* manufacturer);

// Built-in layout values, then the layout file named in the configuration.
// False when a file was named but could not be read (the built-in values
// stay and the failure is reported); true when it was read or none is named.
bool LoadLayoutValues();
// The image style table from the file the configuration names under
// "ImgStyleInfo"; true when there is none to read or it was read.
bool LoadImageStyles();
