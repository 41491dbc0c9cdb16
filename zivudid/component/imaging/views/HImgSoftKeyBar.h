#pragma once
// The image menu's hold on the soft-key bar: it shows the soft keys of a
// menu kind, gives the bar back, or has the bar show its keys again. The bar
// and its keys belong to the application's screens, which install the maker;
// an imaging tree without one shows no soft keys.
#include <cstdint>

class HObject;

class HImgSoftKeyBar {
 public:
  virtual ~HImgSoftKeyBar() = default;
  virtual void ShowSoftKeys(int32_t menuKind) = 0;
  virtual void ReleaseBar() = 0;
  virtual void RefreshBar() = 0;
};

// Makes the bar's holder as a child of the parent (which owns it); none
// when no maker is installed.
using HImgSoftKeyBarMaker = HImgSoftKeyBar* (*)(HObject* parent);
void SetImgSoftKeyBarMaker(HImgSoftKeyBarMaker maker);
HImgSoftKeyBar* MakeImgSoftKeyBar(HObject* parent);
