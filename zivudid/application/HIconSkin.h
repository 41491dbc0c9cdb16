#pragma once
// The pictures of the interface at start-up: first the start-up screen's two
// progress pictures from the configured script folder, then the skin's
// folder and the pictures compiled into the program.
#include <cstdint>

// The configuration key of a skin's picture folder: "CLASSIC" for skin 0,
// "WINDOWS" for skin 2, "CAPSULE" for any other.
const char* SkinFolderKey(int32_t skin);

// Clears the icon library, gives it a BMP parser, scans the folder named by
// CONFIG_SCRIPT_FILE_DIR and loads the two progress pictures, so that they
// are kept before the skin is loaded. False when either picture is missing.
bool LoadStartupPictures();

// Gives the icon library a new BMP parser, scans the skin's folder and
// registers the fifteen compiled-in pictures. With `clearFirst` every
// picture handed out before is destroyed first (a change of skin); at
// start-up the progress pictures stay, as the start-up screen still shows
// them.
void SetupIconSkin(int32_t skin, bool clearFirst);

// Both, in start-up order, with the skin the locale presets chose.
void StartIconLibrary(int32_t skin);
