#pragma once
// The drop-down list a menu row opens under itself. It lives in the topmost
// layer; its rows' choices, hot rows and outside clicks come back to the row
// as child mails (the row needs a child-mail queue), and its end as mail 88.
#include <cstdint>
#include <string>
#include <vector>

class HObject;
class HGraphObject;
class HPopupListview;
class HPopupScrollView;
class HRegion;
class HMenuElement;

// The drop-down arrow at a choosing row's right end and the room before it.
constexpr int32_t kDropArrowSide = 16;
constexpr int32_t kDropArrowSpace = 2;

// The width of a choosing row's right part (the chosen text and the arrow,
// without the border): a click there opens or closes the list.
int32_t DropDownAreaWidth(HMenuElement& row, const char* choice);
// True when the screen pointer is on that part.
bool PointerInDropDownArea(HMenuElement& row, const char* choice);

class HMenuDropDown {
 public:
  explicit HMenuDropDown(HObject* owner);
  ~HMenuDropDown();
  HMenuDropDown(const HMenuDropDown&) = delete;
  HMenuDropDown& operator=(const HMenuDropDown&) = delete;

  // Opens under the row (or above it when it would pass the screen's bottom),
  // ending at the row's right edge; at least minWidth wide, extra pixels
  // beside the rows' text.
  void Open(const HGraphObject& row, const std::vector<std::string>& rows, int32_t selection, int32_t minWidth,
            int32_t extra);
  void Close();
  // Mail 88: true when it named this list, which is then gone already.
  bool Forget(intptr_t frame);
  bool IsOpen() const { return m_frame != nullptr; }
  void AddToRegion(HRegion& region) const;
  HPopupScrollView* GetFrame() const { return m_frame; }
  HPopupListview* GetList() const { return m_list; }
  int32_t GetOwnerId() const { return m_ownerId; }

 private:
  HObject* m_owner;
  int32_t m_ownerId;
  HPopupScrollView* m_frame = nullptr;  // owned
  HPopupListview* m_list = nullptr;     // the frame's
};
