#pragma once
// The result window the measurement screen shows (object 2149): the
// automatic calculation's group in a panel of its own under the title
// (unless every group is to be shown), the other groups in a grid of up to
// three columns of two, the newest last in the rightmost column; and one
// selected group, the newest after each batch of updates, whose measured
// values the user can move to another measurement item (mails 26595 and
// 26596). Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/results/HResultWindow.h"

// The automatic calculation's group (its operation is kMeasAutocalcId).
constexpr int32_t kAutoCalcGroup = 1;

class HAssignedResultWindow : public HResultWindow {
 public:
  HAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HAssignedResultWindow() override;
  const char* GetClassName() const override { return "HAssignedResultWindow"; }
  void OnMail(HMessage& record) override;
  int32_t GetContentWidth() override;
  bool IsEmpty() const override;
  bool HasAutoCalcPanel() const override;
  void UpdateGroup(const HMeasResultGroup& group) override;
  void RemoveGroup(size_t position) override;
  int32_t ComputeHeight(int32_t maximum) override;
  void LayoutGroups() override;
  // A value of the automatic calculation's group is looked for there first.
  void FindItem(const HUnivMeasData& record, HMeasResultGroup** group, HMeasResultItem** item) override;
  // A value measured again in the automatic calculation's group leaves its
  // panel as it is: the calculation's parameters are announced as changed
  // (mail 3452) and the calculation brings its new values itself.
  void UpdateMeasuredItem(const HUnivMeasData& record) override;
  // An IMT operation's group gets its IMT panel.
  HResultGroupPanel* CreatePanel(const HMeasResultGroup& group) override;

  // The shown groups, then a copy of the top group; answers the count.
  size_t CollectGroups(std::vector<HMeasResultGroup>& out) const;
  void SelectGroup(const HMeasResultGroup& group);
  void DeselectGroup(int32_t groupId);
  // -1 when none is selected.
  int32_t GetSelectedGroupId() const;
  void UpdateAutoCalcGroup(const HMeasResultGroup& group);
  // The selected group's values go to the operation; false, nothing
  // changed, when they cannot.
  bool AssignSelectedGroup(int32_t operationId);
  HResultGroupPanel* GetTopPanel() const { return m_topPanel; }
  const HMeasResultGroup* GetTopGroup() const { return m_topGroup.get(); }

 private:
  void NoteStoredEntries(const HMeasResultGroup& entries);
  HResultGroupPanel* m_topPanel = nullptr;  // a child
  std::unique_ptr<HMeasResultGroup> m_topGroup;
  std::vector<HMeasResultGroup> m_selected;
};

// The definition id of the first group with the id; -1 when none.
int32_t FindGroupDefinitionId(const std::vector<HMeasResultGroup>& groups, int32_t groupId);
// The no-reassign flag of the first group with the id; false when none.
bool IsGroupLocked(const std::vector<HMeasResultGroup>& groups, int32_t groupId);
// Whether the group's values may move: a General measurement (package 1),
// not locked, not a study that keeps its values together (property 6).
bool CanAssignGroup(const std::vector<HMeasResultGroup>& groups, int32_t groupId);
