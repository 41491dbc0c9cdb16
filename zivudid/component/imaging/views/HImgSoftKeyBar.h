#pragma once
// The image menu's hold on the soft-key bar: it shows the soft keys of a
// menu kind, gives the bar back, or has the bar show its keys again; it also
// gives the rows of the kind's image menu, from the same stored layout. The
// bar and its keys belong to the application's screens, which install the
// maker; an imaging tree without one shows no soft keys and no menu rows.
#include <cstdint>

class HMenuElemPackageSpec;
class HObject;

class HImgSoftKeyBar {
 public:
  virtual ~HImgSoftKeyBar() = default;
  virtual void ShowSoftKeys(int32_t menuKind) = 0;
  virtual void ReleaseBar() = 0;
  virtual void RefreshBar() = 0;
  virtual void AddMenuRows(int32_t /*menuKind*/, HMenuElemPackageSpec& /*menu*/) {}
};

// Makes the bar's holder as a child of the parent (which owns it); none
// when no maker is installed.
using HImgSoftKeyBarMaker = HImgSoftKeyBar* (*)(HObject* parent);
void SetImgSoftKeyBarMaker(HImgSoftKeyBarMaker maker);
HImgSoftKeyBar* MakeImgSoftKeyBar(HObject* parent);
