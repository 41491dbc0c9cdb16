#pragma once
// The block of texts that a picture converted from an own image file
// carries in its top-left corner: who the exam is of and when the picture
// was saved, so that the picture still says it once it has left the
// archive.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/HDateTime.h"

class HDIB;

// The block starts this far in from the picture's top and left edges; its
// lines are the font's line height and this gap apart.
constexpr int32_t kPictureOverlayMargin = 8;
constexpr int32_t kPictureOverlayLineGap = 2;

// The block's lines, top to bottom: the texts that are not empty, in their
// order, then the saving's date and time in the format ("<date> <time>"),
// which goes only below some text and only when it is valid.
std::vector<std::string> PictureOverlayLines(const std::array<std::string, 4>& texts, const HDateFormat& format,
                                             const HDateTime& saved);
// The distance between the tops of two lines of the block in the program's
// default font; 0 while no font is bound.
int32_t PictureOverlayLinePitch();
// Draws the lines onto a picture of 24 or 32 bits (rows top first, blue
// byte first), in the default font: white over a black copy one pixel down
// and right, readable on dark and light images alike. Lines below the
// picture are left out. Returns how many lines were drawn: none without a
// bound font or pixels, or for another depth.
int32_t DrawPictureOverlay(HDIB& picture, const std::vector<std::string>& lines);
