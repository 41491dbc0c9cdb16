#pragma once
// A widget that stacks other dock widgets under it, one below the other at
// its own left edge and width; its height follows theirs. The docked widgets
// are ordinary children of the object tree, which owns them; the dock list
// only orders and lays them out. Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HDockWidget : public HColorChangableWidget {
 public:
  HDockWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HDockWidget() override;
  const char* GetClassName() const override { return "HDockWidget"; }
  void Show() override { HColorChangableWidget::Show(); }
  void Hide() override { HColorChangableWidget::Hide(); }

  // Stacks the shown docked widgets from the top and takes their height.
  virtual void Relayout();
  // Puts each shown docked widget below the ones before it, at the dock's
  // left edge and width; the offset is the height stacked so far.
  struct StackFunctor {
    HDockWidget& dock;
    int16_t offset = 0;
    void operator()(HDockWidget* w);
  };
  virtual int32_t GetContentWidth();
  virtual int32_t GetContentHeight();
  virtual void SetMouseTransparentTree(bool flag);
  virtual void SetActiveColorTree();
  virtual void SetNormalColorTree();
  virtual void SetBackColorTree(uint32_t colour);
  // Deletes every docked widget the keep list does not hold.
  virtual void DeleteDockedExcept(const std::vector<HDockWidget*>& keep);

  // Nothing when the widget is docked here already.
  void AddDockWidget(HDockWidget* widget, bool atEnd);
  void RemoveDockWidget(HDockWidget* widget);
  HDockWidget* GetDockParent() const { return m_dockParent; }
  const std::vector<HDockWidget*>& Docked() const { return m_docked; }
  bool GetKeepHeight() const { return m_keepHeight; }
  void SetKeepHeight(bool keep) { m_keepHeight = keep; }
  // Hidden widgets stay docked but take no place.
  bool IsDockVisible() const { return m_dockVisible; }
  void SetDockVisible(bool visible);

 protected:
  std::vector<HDockWidget*> m_docked;

 private:
  HDockWidget* m_dockParent = nullptr;
  bool m_keepHeight = false;
  bool m_dockVisible = true;
};
