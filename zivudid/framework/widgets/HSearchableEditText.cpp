/*
 * Completes typed text from a list of known strings: each text change runs the strategy over the
 * candidates and shows the matches in a pop-up list in the topmost layer, just below the edit. The
 * pop-up is not a child of the edit, so it finds its way back through a dynamically registered
 * object id, and a picked row arrives as an IV_CURRENT_ROW mail. The list and pop-up pointers are
 * set and cleared together, and ClosePopup is the one place that tears them down.
 */
#include "zivudid/framework/widgets/HSearchableEditText.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

constexpr int32_t kRowHeight = 20;

}  // namespace

// Matches are appended in candidate order and results is not emptied first. An empty or null text
// is a prefix of everything, so it would return the whole list; UpdateSuggestions stops before
// that case.
void HSearchStragety::Search(const char* text, const std::vector<std::string>& candidates,
                             std::vector<std::string>& results) {
  std::string wanted = text ? text : "";
  ToUpperInPlace(wanted.data());
  for (const std::string& c : candidates) {
    if (c.size() < wanted.size()) continue;
    if (CompareNoCase(c.substr(0, wanted.size()).c_str(), wanted.c_str()) == 0) results.push_back(c);
  }
}

HSearchableEditText::HSearchableEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height, HEditCtrlVerifier* verifier)
    : HEditText(parent, id, x, y, width, height, verifier),
      m_ownId(AllocateDynamicObjectId()),
      m_strategy(new HSearchStragety),
      m_mouse(new HMouseResApplicant(this, 13)) {
  // This id is separate from the one passed to the constructor. UpdateSuggestions hands it to the
  // pop-up as owner id, and the queue created next receives the child mails sent back that way.
  RegisterDynamicObject(m_ownId, this);
  CreateChildMailQueue(32);
}

HSearchableEditText::~HSearchableEditText() {
  // Must come before the deletes below, because closing an open pop-up still releases the mouse
  // through m_mouse.
  ClosePopup();
  ReleaseDynamicObjectId(m_ownId, this);
  delete m_mouse;
  delete m_strategy;
}

void HSearchableEditText::AddCandidate(const char* text) { m_candidates.emplace_back(text ? text : ""); }

void HSearchableEditText::RemoveCandidate(const char* text) {
  // The comparison is exact, unlike the default search: removing "abc" leaves "Abc" in place. Of
  // several equal entries only the first goes.
  const auto it = std::find(m_candidates.begin(), m_candidates.end(), text ? text : "");
  if (it == m_candidates.end()) return;
  ClosePopup();
  m_candidates.erase(it);
  UpdateSuggestions();
}

void HSearchableEditText::ClearCandidates() {
  ClosePopup();
  m_candidates.clear();
}

void HSearchableEditText::SetSearchStrategy(HSearchStragety* strategy) {
  if (!strategy || strategy == m_strategy) return;
  // The edit owns its strategy, so the one passed in must be allocated with new and not deleted by
  // the caller. A list already open keeps its rows until the next UpdateSuggestions.
  delete m_strategy;
  m_strategy = strategy;
}

void HSearchableEditText::ClosePopup() {
  if (!m_list) return;
  HPopupScrollView* popup = m_popup;
  // Both pointers are cleared before the delete, so a nested call during destruction returns at
  // the test above instead of deleting twice. The list needs no delete of its own here, as it was
  // created under the pop-up's view port.
  m_popup = nullptr;
  m_list = nullptr;
  delete popup;
  m_popupShown = 0;
  m_mouse->Release(RES_TAG_ANY);
  Invalidate();
}

void HSearchableEditText::UpdateSuggestions() {
  const char* text = GetText();
  if (!text || !*text || !m_strategy) {
    ClosePopup();
    return;
  }
  std::vector<std::string> results;
  m_strategy->Search(text, m_candidates, results);
  if (results.empty()) {
    ClosePopup();
    return;
  }
  // Twenty pixels a row plus 6, up to the maximum: with the default of 80, three matches give 66,
  // while four would need 86 and are cut to 80.
  const int32_t height = std::min<int32_t>(static_cast<int32_t>(results.size()) * kRowHeight + 6, m_maxPopupHeight);
  const int32_t width = GetWidth();
  if (m_list) {
    // An open pop-up is reused and only its height changes; position and width stay as they were
    // when it was created.
    m_list->SetHeight(height);
    m_popup->SetHeight(height);
  } else {
    HGraphObject* layer = GetTopmostGraphObject();
    if (!layer) return;
    // The edit's position is made relative to the layer, which is the pop-up's parent, and the top
    // is placed at the edit's lower edge.
    m_popup = new HPopupScrollView(layer, 0x8000, GetX() - layer->GetX(), GetY() + GetHeight() - layer->GetY(), width,
                                   height, HCtrlAbstractFactory::GetFactory(0));
    m_list = new HPopupListview(m_popup->GetViewPort(), -2, 0, 0, width, height, HCtrlAbstractFactory::GetFactory(0));
    m_popup->GetViewPort()->SetView(m_list);
    m_popup->SetOwnerId(m_ownId);
    m_list->SetHotHighlight(true);
    m_popup->SetFocusableFlag(false);
    m_popup->SetBorder(GetBorderStyle(), GetBorderWidth());
    const int16_t column[] = {static_cast<int16_t>(width)};
    m_list->SetColumnWidths(1, column);
    m_popup->SetHScrollBarMode(0);
  }
  // Rows are rebuilt from scratch on every call, so row indexes and the selection from an earlier
  // search must not be kept.
  m_list->DeleteAllItems();
  m_list->SetRowHeight(kRowHeight);
  for (const std::string& r : results) {
    const char* cells[] = {r.c_str()};  // the list has one column
    m_list->InsertItem(new HListItem(1, cells), -1);
  }
  m_list->Refresh(-1);
  m_popup->Show();
  Invalidate();
  SetFocus();
  m_popupShown = 1;
  m_mouse->Apply(true, false, 0, 2, true, nullptr, true, nullptr, 0);
}

void HSearchableEditText::MoveSelection(int32_t delta) {
  if (!m_list) return;
  // A move past either end is ignored rather than wrapped: from row 0, a delta of -1 gives -1 and
  // the selection stays.
  const int32_t index = m_list->GetFirstSelectedIndex() + delta;
  if (index < 0 || index >= m_list->GetItemCount()) return;
  m_list->SetItemSelected(index, true);
}

void HSearchableEditText::Choose(int32_t row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  // The text is copied because the rows it comes from are destroyed by ClosePopup, and also by
  // UpdateSuggestions should setting the text trigger a new search. Closing last also removes a
  // list reopened that way.
  const std::string text = m_list->GetItemText(0, row) ? m_list->GetItemText(0, row) : "";
  SetText(text.c_str());
  SetCaretPos(static_cast<int32_t>(text.size()));
  ClosePopup();
}

bool HSearchableEditText::AcceptKey(int32_t code) {
  if (!m_popupShown) return true;
  switch (code) {
    case KEY_ENTER:
      // Enter without a selected row chooses nothing and leaves the list open, yet still returns
      // false like the arrow keys.
      if (m_list && m_list->HasSelection()) Choose(m_list->GetFirstSelectedIndex());
      return false;
    case KEY_UP: MoveSelection(-1); return false;
    case KEY_DOWN: MoveSelection(1); return false;
    default: return true;
  }
}

void HSearchableEditText::OnMail(HMessage& record) {
  // Once the pop-up is closed, such a mail goes to the base class instead; a row index that no
  // longer exists is dropped by Choose.
  if (record.mailId == IV_CURRENT_ROW && m_popupShown) {
    Choose(static_cast<int32_t>(record.data));
    return;
  }
  HEditText::OnMail(record);
}

void HSearchableEditText::OnChildMail(HChildMessage& record) {
  if (record.mailId == IV_CURRENT_ROW && m_popupShown) {
    Choose(static_cast<int32_t>(record.data));
    return;
  }
  HEditText::OnChildMail(record);
}

intptr_t HSearchableEditText::RouteMailA(HMessage& mail) {
  // While the drop-down holds the mouse, the pointer follows the moves.
  if (mail.mailId == INPUT_MAIL_MOVE && m_list && m_mouse->Query(RES_TAG_ANY) != 0)
    m_mouse->ApplySimple(PointerX(mail), PointerY(mail), 0);
  return HEditText::RouteMailA(mail);
}
