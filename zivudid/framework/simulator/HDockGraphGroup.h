#pragma once
// A graph group that stacks the dock groups docked into it, one under the
// other at its left edge and as wide as itself; its height becomes the sum
// of theirs. Changes ask the outermost host to lay the column out again
// through its child-mail queue, so the layout runs once the mail loop drains.
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HGraphObject.h"

class HDockGraphGroup : public HGraphGroup {
 public:
  static constexpr int32_t kRelayoutMail = 80;

  HDockGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HDockGraphGroup() override;
  const char* GetClassName() const override { return "HDockGraphGroup"; }

  void OnChildMail(HChildMessage& record) override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void Show() override;
  void Hide() override;
  virtual void Relayout();

  // A group docked elsewhere leaves that column first.
  void Dock(HDockGraphGroup* group);
  // The group's host becomes none when it was this group.
  void Undock(HDockGraphGroup* group);
  HDockGraphGroup* GetHost() const { return m_host; }
  void RequestRelayout();
  void SetKeepHeightWhenEmpty(bool keep) { m_keepHeight = keep ? 1 : 0; }
  const std::vector<HDockGraphGroup*>& Docked() const { return m_docked; }

 private:
  HDockGraphGroup* m_host = nullptr;
  std::vector<HDockGraphGroup*> m_docked;
  uint8_t m_keepHeight = 0;
};
