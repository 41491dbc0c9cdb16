#pragma once
// Start-up and shut-down of the font library: the application's font
// manager, the font groups named by the configuration and the Chinese grid
// glyph data.
#include <cstdint>

class HFontDescriptor;

struct HFontLibraryState {
  bool fontGroupsRead = false;    // the FONTGROUP file was read
  bool chineseGridLoaded = false; // the FNTDATA_PATH glyphs were registered
};

// Creates the font manager of the program folder (a system path) and installs
// it as the process-wide one, reads the font-group file named by FONTGROUP and
// registers the Chinese 14 x 14 grid glyphs of the file named by
// FNTDATA_PATH. Absent keys or missing files leave the built-in defaults in
// force. A second call before ExitFontLibrary changes nothing.
HFontLibraryState InitFontLibrary(const char* programFolder = "C:\\Corbanite\\app\\exe");
// Uninstalls and destroys the font manager made by InitFontLibrary.
void ExitFontLibrary();
// The process-wide default font descriptor (unbound until a painter binds
// it); null outside InitFontLibrary .. ExitFontLibrary.
HFontDescriptor* GetDefaultFontDescriptor();
// Binds the default descriptor to the "System" group with the manager's
// current language; called whenever the interface language is set, so that
// every widget left on the default font has faces to draw with. False
// outside InitFontLibrary .. ExitFontLibrary or when no face loads.
bool BindDefaultFont();
