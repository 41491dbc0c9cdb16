#pragma once
// The body-mark layer (object 3057) and its manager (object 1405). The body
// marks themselves come with their library; until then the layer holds its
// place among the layers of the main view and the manager answers for it.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t BODY_MARK_LAYER_ID = 3057;
constexpr int32_t BODY_MARK_LAYER_MNG_ID = 1405;

class HBodyMarkLayer : public HLayer {
 public:
  // `control` is the body-mark control the layer shows (none yet); `flags`
  // its drawing options.
  HBodyMarkLayer(HObject* parent, int32_t id, HObject* control, int32_t flags)
      : HLayer(parent, id), m_control(control), m_flags(flags) {}
  const char* GetClassName() const override { return "HBodyMarkLayer"; }
  HObject* GetControl() const { return m_control; }
  int32_t GetFlags() const { return m_flags; }

 private:
  HObject* m_control;
  int32_t m_flags;
};

class HBodyMarkLayerMng : public HObject {
 public:
  HBodyMarkLayerMng(HObject* parent, int32_t id, HBodyMarkLayer* layer) : HObject(parent, id), m_layer(layer) {}
  const char* GetClassName() const override { return "HBodyMarkLayerMng"; }
  HBodyMarkLayer* GetLayer() const { return m_layer; }

 private:
  HBodyMarkLayer* m_layer;  // not owned
};
