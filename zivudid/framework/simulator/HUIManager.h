#pragma once
// The registry that binds each widget kind to the UI delegate that builds and
// paints widgets of that kind. Exchanging the delegates exchanges the look of
// the whole interface without touching the widget classes.
#include <cstdint>
#include <map>
#include <memory>

#include "zivudid/framework/simulator/HRectView.h"

class HUIManager {
 public:
  // Built on first use with an empty registry; from then on rectangular views
  // without a delegate of their own paint through the one registered here.
  static HUIManager& Instance();
  virtual ~HUIManager();
  HUIManager(const HUIManager&) = delete;
  HUIManager& operator=(const HUIManager&) = delete;

  // Takes ownership. A delegate already registered for the kind is destroyed;
  // a null delegate or a negative kind changes nothing (and a non-null
  // delegate handed in with a negative kind is destroyed, not leaked). A
  // delegate must be registered under one kind only.
  virtual void RegisterDelegate(int32_t kind, HAbstractUIDelegate* delegate);
  // The delegate of the kind, or none; not owned by the caller.
  virtual HAbstractUIDelegate* GetDelegate(int32_t kind) const;
  // A widget of the kind, made by its delegate, styled before it is returned;
  // none when the kind has no delegate.
  HWidget* CreateWidget(int32_t kind, int32_t style, HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                        int32_t width, int32_t height, HCtrlAbstractFactory* factory);

  size_t GetDelegateCount() const { return m_delegates.size(); }

 protected:
  HUIManager() = default;

 private:
  std::map<int32_t, std::unique_ptr<HAbstractUIDelegate>> m_delegates;
};
