#include "zivudid/framework/widgets/HMultiViewDialog.h"

#include <algorithm>

// A plain child of a view that tells the dialog when the view goes.
class HMultiViewDialog::ViewWatch : public HObject {
 public:
  ViewWatch(HBaseDialog* view, HMultiViewDialog* owner) : HObject(view, AutoId{}), m_view(view), m_owner(owner) {}
  ~ViewWatch() override {
    if (m_owner) m_owner->ForgetView(m_view);
  }
  void Release() { m_owner = nullptr; }

 private:
  HBaseDialog* m_view;
  HMultiViewDialog* m_owner;
};

HMultiViewDialog::~HMultiViewDialog() {
  const std::vector<HBaseDialog*> views = m_views;
  for (ViewWatch* w : m_watches) w->Release();
  m_views.clear();
  m_watches.clear();
  for (HBaseDialog* v : views) delete v;
}

void HMultiViewDialog::AddView(HBaseDialog* view) {
  if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  m_views.push_back(view);
  m_watches.push_back(new ViewWatch(view, this));
}

void HMultiViewDialog::ForgetView(HBaseDialog* view) {
  const auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_watches.erase(m_watches.begin() + (it - m_views.begin()));
  m_views.erase(it);
}

void HMultiViewDialog::Show() {
  HBaseDialog::Show();
  for (HBaseDialog* v : m_views) v->Show();
}

void HMultiViewDialog::Hide() {
  HBaseDialog::Hide();
  for (HBaseDialog* v : m_views) v->Hide();
}
