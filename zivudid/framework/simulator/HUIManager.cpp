#include "zivudid/framework/simulator/HUIManager.h"

namespace {

HUIManager* g_instance = nullptr;

HAbstractUIDelegate* LookUp(int32_t kind) { return g_instance ? g_instance->GetDelegate(kind) : nullptr; }

}  // namespace

HUIManager& HUIManager::Instance() {
  static HUIManager* instance = [] {
    static HUIManager manager;
    g_instance = &manager;
    SetUIDelegateLookup(&LookUp);
    return &manager;
  }();
  return *instance;
}

HUIManager::~HUIManager() {
  // Views that outlive the process-wide registry at exit find no delegate
  // rather than a destroyed one.
  if (this == g_instance) {
    SetUIDelegateLookup(nullptr);
    g_instance = nullptr;
  }
}

void HUIManager::RegisterDelegate(int32_t kind, HAbstractUIDelegate* delegate) {
  if (!delegate) return;
  if (kind < 0) {
    // Ownership came with the call: a refused delegate must not leak.
    delete delegate;
    return;
  }
  auto& slot = m_delegates[kind];
  if (slot.get() == delegate) return;  // the same object again: keep it alive
  slot.reset(delegate);
}

HAbstractUIDelegate* HUIManager::GetDelegate(int32_t kind) const {
  auto it = m_delegates.find(kind);
  return it == m_delegates.end() ? nullptr : it->second.get();
}

HWidget* HUIManager::CreateWidget(int32_t kind, int32_t style, HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                                  int32_t width, int32_t height, HCtrlAbstractFactory* factory) {
  HAbstractUIDelegate* d = GetDelegate(kind);
  if (!d) return nullptr;
  HWidget* w = d->Create(parent, id, x, y, width, height, factory);
  if (w) d->ApplyStyle(w, style);
  return w;
}
