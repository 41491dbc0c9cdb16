#pragma once
// The small table of measured values over the imaging screen: one panel per
// result group (the six newest, in columns of two, newest at the bottom),
// kept inside its bounds and dragged by its title bar; after each relayout
// it tells the result view where it stands. Relayouts are coalesced: most
// changes only mark one due at the next idle mail. Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/results/HResultGroupPanel.h"

class HDialogTitle;
class HMeasQualifier;
struct HUnivMeasData;

class HResultWindow : public HDockWidget {
 public:
  struct LayoutData {
    HDockWidget* panel;
    int16_t x;
    int16_t height;
  };

  HResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HResultWindow() override;
  const char* GetClassName() const override { return "HResultWindow"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void Show() override;
  void Relayout() override;
  int32_t GetContentHeight() override;
  void SetMouseTransparentTree(bool flag) override;
  // The end of a drag.
  // The toolkit's end of a drag.
  void ResetState() override;
  // A drag of the window by its title: the state moves it within the bounds.
  void StartMove(HGraphObjectState* state);
  // The drag is over: the normal state again, and the pointer passes
  // through the window.
  void EndMove();

  virtual void SetExpanded(bool on) { m_expanded = on; }
  virtual void SetRelayoutPending() { m_relayoutPending = true; }
  virtual bool IsEmpty() const { return m_groups.empty(); }
  virtual void GetAnchor(int16_t& x, int16_t& y) const;
  virtual bool HasAutoCalcPanel() const { return false; }
  virtual void OnLayoutChanged() {}
  virtual void SetAllGroups(bool on) { m_allGroups = on; }
  virtual bool GetAllGroups() const { return m_allGroups; }
  virtual void UpdateGroup(const HMeasResultGroup& group);
  virtual void RemoveGroup(size_t position);
  virtual void ComputeColumnWidths();
  virtual void KeepInsideBounds();
  virtual int32_t ComputeHeight(int32_t maximum);
  virtual int32_t FitGroups(int32_t maximum, int32_t top);
  virtual void LayoutGroups();
  // The panel of a group, a child of the window.
  virtual HResultGroupPanel* CreatePanel(const HMeasResultGroup& group);

  void SetBounds(const HRect& bounds) { m_bounds = bounds; }
  const HRect& GetBounds() const { return m_bounds; }
  void ClearResults();
  // The fetuses grew in number: the per-fetus items without a fetus take
  // the one given (the flag is not used).
  virtual void ApplyFetusCount(bool flag, int32_t fetus);
  void CopyGroups(std::vector<HMeasResultGroup>& out) const;
  void RelayoutIfPending();
  HResultGroupPanel* GetOrCreatePanel(const HMeasResultGroup& group, bool atEnd);
  void SetActivePanel(HResultGroupPanel* panel);
  HResultGroupPanel* FindPanel(int32_t key) const;
  // The newest group only, when the measurement options ask for it.
  void KeepNewestGroup();
  // Values that now stand elsewhere (measured again, or typed into the
  // report): the data is a vector of records; each one's row leaves the
  // window. Nothing for no data.
  void ApplyResults(const HMessage& record);
  // Every group, newest first, shows its values as they stand now: each
  // calculation computed again from the exam's values (not shown when it
  // gives none), a RAP row the pressure entered for the exam (not shown
  // without one).
  void RecalculateAll();
  // The record's row, in the newest group holding one, leaves the window
  // (with every row of a RAP group and the rows the record hides).
  virtual void UpdateMeasuredItem(const HUnivMeasData& record);
  // The newest group and item matching the record; the same item of older
  // groups is marked so that it matches no more. Outputs are not cleared.
  virtual void FindItem(const HUnivMeasData& record, HMeasResultGroup** group, HMeasResultItem** item);
  // The rows of the group that leave with the record's own: all of a RAP
  // group, and the first row of each item the record hides.
  static void ApplyRecordVisibility(const HUnivMeasData& record, HMeasResultGroup& group);
  // Same item and repetition, and every qualifier slot the item's
  // properties set equals the qualifier's.
  static bool ItemMatches(const HUnivMeasData& record, const HMeasQualifier& qualifier, const HMeasResultItem& item);

  const std::vector<HMeasResultGroup>& Groups() const { return m_groups; }
  const std::vector<LayoutData>& LayoutEntries() const { return m_layout; }
  bool IsRelayoutPending() const { return m_relayoutPending; }
  bool IsExpanded() const { return m_expanded; }
  HDialogTitle* GetTitleBar() const { return m_title; }
  uint16_t GetColumnWidth(int32_t i) const { return m_columns[i]; }

  // The height a group takes: its shown valued items' rows and the frame;
  // 0 for a group without any.
  static int32_t GroupHeight(const HMeasResultGroup& group);
  // The target takes the source's group fields; items by key: shown ones
  // copied or added, hidden ones dropped.
  static void MergeGroup(const HMeasResultGroup& source, HMeasResultGroup& target);

 protected:
  void AddGroup(const HMeasResultGroup& group);
  void ReplaceGroup(size_t position, const HMeasResultGroup& group);
  void RefreshPanel(HResultGroupPanel* panel, const HMeasResultGroup& group);
  // The group of the record's row with that row and those leaving with it
  // marked hidden; null when the window shows no such row.
  HMeasResultGroup* HideMeasuredItem(const HUnivMeasData& record);
  // The found group's panel shows it without its hidden rows.
  void RefreshWithoutHidden(HMeasResultGroup& group);

  std::vector<HMeasResultGroup> m_groups;
  std::vector<LayoutData> m_layout;
  HRect m_bounds{0, 0, 0, 0};
  uint16_t m_columns[3] = {0, 0, 0};

 private:
  HDialogTitle* m_title;
  bool m_allGroups = false;
  bool m_moving = false;
  bool m_relayoutPending = false;
  bool m_expanded = true;
};
