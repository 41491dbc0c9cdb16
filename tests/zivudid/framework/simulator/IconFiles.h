#pragma once
// BMP files for the icon tests, written by the picture files' own BMP
// writer. Kept in a file of its own: the picture files and the images each
// have a picture record class of the same name.
#include <cstdint>
#include <vector>

// Rows top first, without padding. False when the file could not be written.
bool WriteIconBmp(const char* path, int32_t width, int32_t height, int32_t bits, const std::vector<uint8_t>& rows);
