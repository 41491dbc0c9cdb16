#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

namespace {
UltraImgSysChiefCtrl* g_instance = nullptr;
}

UltraImgSysChiefCtrl::UltraImgSysChiefCtrl(HObject* parent, int32_t id) : HObject(parent, id) { g_instance = this; }

UltraImgSysChiefCtrl::~UltraImgSysChiefCtrl() {
  if (g_instance == this) g_instance = nullptr;
}

UltraImgSysChiefCtrl* UltraImgSysChiefCtrl::GetInstance() { return g_instance; }

void UltraImgSysChiefCtrl::EndChange() {
  if (m_depth > 0) --m_depth;
}
