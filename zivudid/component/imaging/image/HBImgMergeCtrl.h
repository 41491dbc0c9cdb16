#pragma once
// The "Image Merge" switch of the dual-B layouts (object 3935), a child of
// the back-end controllers. With merge on and the two B pictures scanned
// and shown alike, each is moved sideways by half the gap between the view
// and the scanned width, so that their inner edges meet in one wide
// picture; as soon as they stop matching the moves are taken back. The
// switch outlives a freeze.
#include <cstdint>

#include "src/kernel/HObject.h"

class HBCImg;
class HBCImgQueryProxy;

class HBImgMergeCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3935;
  // The key: ops 2 and 3 turn it over, 4 sets it, 9 answers it.
  static constexpr int32_t kKeyMail = 25221;
  static constexpr int32_t kQueryMail = 25222;
  // The parameter system's set (op 65 only), as an image file restores it.
  static constexpr int32_t kRestoreMail = 25223;
  // Published and recorded with the switch (op 65).
  static constexpr int32_t kChangedMail = 2448;

  struct Geometry {
    float zoom = 1.0f;
    int32_t rotation = 0;
    bool flipH = false, flipV = false;
  };
  // The two pictures stand alike on the screen (unzoomed, upright or half
  // turned, mirrored the same way), so that one continues the other.
  static bool Matches(const Geometry& a, const Geometry& b);
  // The screen moves of the two pictures, in display pixels (positive to
  // the right); none when the spans differ or the scan is wider than the
  // view. The shift is a move on the screen whatever the picture's flips,
  // so inwards is the same for every pair.
  struct Shifts {
    bool apply = false;
    int32_t first = 0, second = 0;
  };
  // spans: the two pictures' displayed line ranges (last - first);
  // scannedWidth: the first picture's scanned width in display pixels;
  // viewWidth: its view's width.
  static Shifts ShiftsOf(float spanA, float spanB, float scannedWidth, int32_t viewWidth);

  explicit HBImgMergeCtrl(HObject* parent);
  ~HBImgMergeCtrl() override;
  const char* GetClassName() const override { return "HBImgMergeCtrl"; }
  void OnMail(HMessage& record) override;
  // Imaging starts again (probe, exam, a loaded file): merge off.
  void Reset();

  bool IsOn() const { return m_on; }
  bool IsMerged() const { return m_merged; }
  // How wide the picture stands on the screen, in display pixels.
  static float ScannedWidth(const HBCImg& image);

 private:
  struct Pair {
    HBCImg* first = nullptr;
    HBCImg* second = nullptr;
  };
  static bool IsDualB(int32_t code);
  int32_t ModeCode();
  bool HasModeRecord();
  Pair Images();
  static const HBCImgQueryProxy* Proxy(const HBCImg* image);
  static Geometry GeometryOf(const HBCImg& image);
  // The picture stands as the width it was scanned at would not: a
  // trapezoid widens it past its lines.
  static bool Widened(const HBCImgQueryProxy& p);
  // Nothing to show, so nothing to move.
  static bool Empty(const HBCImgQueryProxy& p);
  static bool ColourOn(const HBCImgQueryProxy& p);
  // Same width with colour: the B lines only span the colour box.
  static bool NarrowedByColour(const Pair& pair);
  static bool Steered(const HBCImgQueryProxy& p);
  static bool ScannedAlike(const HBCImgQueryProxy& a, const HBCImgQueryProxy& b);
  static bool Blocked(const HBCImgQueryProxy& p);

  void Evaluate(int32_t mailId);
  void TryMerge(const Pair& pair);
  void Merge(const Pair& pair);
  void Unmerge(const Pair& pair);
  void SetShifts(HBCImg* first, int32_t a, HBCImg* second, int32_t b);
  void SetShift(HBCImg* image, int32_t shift);
  void Report(bool on);
  void SetOn(bool on);

  bool m_suppressed = false;
  bool m_merged = false;
  // Moves this controller is making: a transform change they bring is its
  // own, not the user's.
  bool m_ownChange = false;
  bool m_on = false;
  bool m_savedOn = false;
  // The pictures the moves were given to: a layout without the pair takes
  // them back from these.
  Pair m_moved;
};
