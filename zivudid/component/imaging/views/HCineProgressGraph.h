#pragma once
// The cine progress graph under a reviewed image: a line for the cine
// memory, a stretch for the stored frames, two cones for the play region, a
// bar for the frame on show and a position text. The image's cine player
// drives it; every mark maps its frame range onto the line.
#include <cstdint>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HColorChangableWidget;
class HSinglePtn;

// What the graph reads of an image's cine player. Frames are numbered from 1.
class HViewCinePlayer {
 public:
  virtual ~HViewCinePlayer() = default;
  virtual int32_t GetCapacity() const = 0;
  virtual int32_t GetFirstFrame() const = 0;
  virtual int32_t GetLastFrame() const = 0;
  virtual int32_t GetFrameCount() const = 0;
  virtual int32_t GetRegionStart() const = 0;
  virtual int32_t GetRegionEnd() const = 0;
  virtual int32_t GetCurrentFrame() const = 0;
  // True while the region's start (not its end) is being adjusted.
  virtual bool IsAdjustingStart() const = 0;
  virtual bool CountsInFrames() const = 0;
  // Image kind of the player's partition, -1 without one.
  virtual int32_t GetPartitionKind() const = 0;
  virtual int32_t GetCurrentTimeMs() const = 0;
  virtual int32_t GetTotalTimeMs() const = 0;
};

struct HTimePoint {
  int32_t x;
  int32_t y;
};

// A mark over its parent's whole area holding a frame range.
class HBaseTimeMark : public HGraphGroup {
 public:
  HBaseTimeMark(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HBaseTimeMark"; }
  // Refused (false) for end < start; the geometry follows only a change.
  virtual bool SetRange(int32_t start, int32_t end);
  virtual bool ShiftRange(int32_t delta) { return SetRange(m_start + delta, m_end + delta); }
  virtual void UpdateGeometry() = 0;
  virtual HTimePoint TimeToPoint(int32_t time) const = 0;
  int32_t GetStart() const { return m_start; }
  int32_t GetEnd() const { return m_end; }

 private:
  int32_t m_start = 0;
  int32_t m_end = 0;
};

// The line the other marks lie on; the end time maps one pixel past its end.
class HPlayProgress : public HBaseTimeMark {
 public:
  HPlayProgress(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HPlayProgress"; }
  void SetLine(HTimePoint p1, HTimePoint p2, int32_t thickness);
  void UpdateGeometry() override;
  HTimePoint TimeToPoint(int32_t time) const override;
  HColorChangableWidget* GetWidget() const { return m_widget; }

 private:
  HTimePoint m_p1{0, 0};
  HTimePoint m_p2{0, 0};
  int32_t m_thickness = 0;
  HColorChangableWidget* m_widget;
};

// A mark on the line: its times count from the line's start.
class HTimeMark : public HBaseTimeMark {
 public:
  using HBaseTimeMark::HBaseTimeMark;
  HTimePoint TimeToPoint(int32_t time) const override;
};

// A mark drawn as one filled rectangle.
class HFilledTimeMark : public HTimeMark {
 public:
  HFilledTimeMark(HObject* parent, int32_t id, int32_t width, int32_t height);
  HColorChangableWidget* GetWidget() const { return m_widget; }

 protected:
  HColorChangableWidget* m_widget;
};

// The stored frames: 0 above the line, 1 centred on it, 2 below it.
class HTimeRect : public HFilledTimeMark {
 public:
  HTimeRect(HObject* parent, int32_t id) : HFilledTimeMark(parent, id, 1, 1) {}
  const char* GetClassName() const override { return "HTimeRect"; }
  void SetAppearance(int32_t thickness, int32_t alignment);
  void UpdateGeometry() override;

 private:
  int32_t m_thickness = 0;
  int32_t m_alignment = 1;
};

// The play region's two ends: a cone under the line at each.
class HTimeCone : public HTimeMark {
 public:
  HTimeCone(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HTimeCone"; }
  void SetAppearance(int32_t startOffset, int32_t endOffset, uint32_t startColour, uint32_t endColour);
  void SetStartColour(uint32_t colour);
  void SetEndColour(uint32_t colour);
  void UpdateGeometry() override;
  void DetachPatterns();
  HSinglePtn* GetStartPattern() const { return m_startPattern; }
  HSinglePtn* GetEndPattern() const { return m_endPattern; }

 private:
  HSinglePtn* m_startPattern;
  HSinglePtn* m_endPattern;
  int16_t m_startOffset = 0;
  int16_t m_endOffset = 0;
};

// The frame on show.
class HTimeBar : public HFilledTimeMark {
 public:
  HTimeBar(HObject* parent, int32_t id) : HFilledTimeMark(parent, id, 2, 1) {}
  const char* GetClassName() const override { return "HTimeBar"; }
  void SetAppearance(int32_t length);
  void UpdateGeometry() override;

 private:
  int32_t m_length = 0;
};

class HCineProgressGraph : public HGraphGroup {
 public:
  HCineProgressGraph(HObject* parent, int32_t id, int32_t x, int32_t y, const HViewCinePlayer* player);
  const char* GetClassName() const override { return "HCineProgressGraph"; }
  // Only the player notice is taken; nothing is passed on.
  void OnMail(HMessage& record) override;
  // Reads the player anew into every mark and the text (the graph object's
  // own Refresh repaints and stays as it is).
  void RefreshProgress();
  void Layout(int32_t left, int32_t top, int32_t right, int32_t bottom);

  void SetCurrentFrame(int32_t frame);
  void SetPlayRange(int32_t first, int32_t last);
  void SetRegion(int32_t start, int32_t end);
  const HViewCinePlayer* GetPlayer() const { return m_player; }
  HPlayProgress* GetLine() const { return m_line; }
  HTimeRect* GetStored() const { return m_stored; }
  HTimeCone* GetCones() const { return m_cones; }
  HTimeBar* GetBar() const { return m_bar; }
  HColorChangableWidget* GetLabel() const { return m_label; }

 private:
  void UpdateLabel();
  void HighlightStart();
  void HighlightEnd();

  const HViewCinePlayer* m_player;
  HPlayProgress* m_line;
  HTimeRect* m_stored;
  HTimeCone* m_cones;
  HTimeBar* m_bar;
  HColorChangableWidget* m_label;
};
