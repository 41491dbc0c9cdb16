#pragma once
// The strip of body-mark thumbnails under the image while body-mark mode is
// on: one library nine marks a page, with a page button at each end. A
// click (or the set key, or a touch) on a thumbnail lays that mark; the
// encoder over the strip walks the pointer from thumbnail to thumbnail and
// across pages; the help bar names the library and the page.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HBodyMarkDef;
class HBodyMarkLibDef;
class HButton;
class HMultiEncoderResApplicant;
class HSinglePtn;

// To the layer: a thumbnail was picked (parameter: the mark's id, data:
// library id << 16 | index on the page); are the marks shown (parameter 9);
// the first mark of the active area; the page numbers (parameter 65).
constexpr int32_t BODYMARK_MAIL_PLACE = 3767;
constexpr int32_t BODYMARK_MAIL_SHOWN_SWITCH = 3773;
constexpr int32_t BODYMARK_MAIL_FIRST_ACTIVE = 27502;
constexpr int32_t BODYMARK_MAIL_PAGE = 3769;
// Published with the library shown, and after the page notices.
constexpr int32_t BODYMARK_MAIL_LIBRARY_SHOWN = 3768;
constexpr int32_t BODYMARK_MAIL_PAGE_SHOWN = 3770;
// To the browser: the page by an offset (parameter, signed); the selected
// item (the pointer into the strip is the marker's mail).
constexpr int32_t BODYMARK_BROWSER_MAIL_TURN_PAGE = 3772;
constexpr int32_t BODYMARK_BROWSER_MAIL_SELECTED = 27500;

// A mark dragged out of the browser onto a dock: the layer is told the drag
// starts (parameter 0; data: the drag) or its picture went (parameter 1),
// asked whether a picture over the docks may be dropped there (data: its
// screen rectangle; 1 yes) and told it was dropped (data: the drag with
// the picture's last rectangle).
constexpr int32_t BODYMARK_MAIL_DROP = 3761, BODYMARK_MAIL_DRAG_OVER = 3762, BODYMARK_MAIL_DRAG_OUT = 3765;
struct HBodyMarkDrag {
  int32_t bodyMarkId = -1, libraryId = 0;
  HRect rect;  // screen
};

// One thumbnail: the mark's picture scaled to the strip's height, green
// while the pointer is over it.
// A thumbnail: the scaled picture centred in the item. A press and release
// picks it, a press moved more than two pixels drags it out; the pointer
// over it colours the picture and tells the parent.
class HAbstractBitmapItem : public HColorChangableWidget {
 public:
  // Child notices to the parent: pick me, a drag started, the pointer came.
  enum : int32_t { kNotifyPick = 300, kNotifyDrag = 301, kNotifyEntered = 303 };
  // An empty picture leaves the item without one.
  HAbstractBitmapItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      const HPointList& picture);
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  HSinglePtn* GetPicture() const { return m_picture; }

 protected:
  void Pick();

 private:
  bool m_pressed = false;
  int16_t m_lastX = 0, m_lastY = 0;
  HSinglePtn* m_picture = nullptr;  // child
};

// The browser's thumbnail of one body mark: its border answers the
// pointer, the multifunction control's press picks it under the pointer.
class HBodyMarkBrowserItem : public HAbstractBitmapItem {
 public:
  static constexpr int32_t kFirstId = 2721;
  HBodyMarkBrowserItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       HBodyMarkDef* def);
  ~HBodyMarkBrowserItem() override;
  const char* GetClassName() const override { return "HBitmapItem"; }
  int32_t GetKind() const override { return 80; }
  void OnRButtonDown(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;

 private:
  bool PickOnSelect(HMessage& record);
};

class HBodyMarkBrowser : public HColorChangableWidget {
 public:
  static constexpr int32_t kPerPage = 9;
  static constexpr int32_t kX = 156, kY = 590, kWidth = 640, kHeight = 40;
  static constexpr int32_t kMargin = 2, kButtonWidth = 40, kItemWidth = 57, kItemGap = 5;
  static constexpr int32_t kFirstItemX = kButtonWidth + 2 * kMargin;
  static constexpr int32_t kPreviousId = 16388, kNextId = 16389;
  // selectedIndex: the mark's index among the library's visible marks, or
  // -1. pointAtSelection: whether the first layout puts the pointer on the
  // selection (or lays the exam library's mark).
  HBodyMarkBrowser(HObject* parent, int32_t id, HBodyMarkLibDef* library, int32_t selectedIndex,
                   bool pointAtSelection = true);
  ~HBodyMarkBrowser() override;
  const char* GetClassName() const override { return "HBodyMarkBrowser"; }
  int32_t GetKind() const override { return 79; }

  void SelectPageFor(HBodyMarkLibDef* library, int32_t index);
  void Layout(HBodyMarkLibDef* library, int32_t page, int32_t item);
  void StepPage(bool forward);
  // Index on the page of the thumbnail under the screen point, or -1.
  int32_t HitItem(int32_t x, int32_t y) const;
  void MoveToItem(int32_t page, int32_t item);
  // The encoder's walk: from (page, item) that many thumbnails on, within
  // the library.
  void Step(int32_t& page, int32_t& item, bool forward, int32_t steps) const;
  void PickItem(int32_t item);
  // Pressed and moved, the thumbnail's mark is dragged out onto the image.
  void DragItem(int32_t item);
  void PointerIn();

  HBodyMarkLibDef* Library() const { return m_library; }
  int32_t PageCount() const { return m_pageCount; }
  int32_t CurrentPage() const { return m_page; }
  int32_t SelectedItem() const { return m_selected; }
  HBodyMarkBrowserItem* Item(int32_t i) const {
    return i >= 0 && i < kPerPage ? m_items[static_cast<size_t>(i)] : nullptr;
  }
  HButton* PageButton(bool next) const { return next ? m_next : m_previous; }
  // The help bar's text for the page shown.
  std::string HelpText() const;

  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;

 private:
  int32_t VisibleCount() const;
  int32_t LastIndexOnPage() const;
  void MakePageButtons();
  void TakeEncoder();
  void PointAt(int32_t item);
  HBodyMarkLibDef* m_library;  // not owned
  int32_t m_pageCount = 0;
  int32_t m_page = 0;
  int32_t m_selected = -1;
  std::unique_ptr<HMultiEncoderResApplicant> m_encoder;
  std::array<HBodyMarkBrowserItem*, kPerPage> m_items{};  // children
  HButton* m_next = nullptr;                                // child
  HButton* m_previous = nullptr;                            // child
  bool m_pointAtSelection;
};

// A picture scaled by num / den each way (a point wherever a source point
// lands), for thumbnails.
HPointList ScaleBodyMarkPicture(const HPointList& picture, int32_t num, int32_t den);
// A mark's picture as a thumbnail shows it: no higher than `height`.
HPointList BodyMarkThumbnail(HBodyMarkDef& def, int32_t height);
