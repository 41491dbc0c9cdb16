#pragma once
// A panel of interactive components that exists exactly while an imaging
// state lasts. An assemblier knows which component goes into which slot;
// the assembly holds them by slot, assembles each one as it is added and
// disassembles and deletes it as it is removed, publishing the mails the
// component names so that the imaging system learns of it in the same
// batch. The state that owns a panel makes its assemblier through a maker
// registered by object id, so that the panels' components may live in the
// libraries above the display modes. Application thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"

class IAssemblableComponent {
 public:
  virtual ~IAssemblableComponent() = default;
  virtual void Assemble() = 0;
  virtual void Disassemble() = 0;
  virtual bool IsAssembled() const = 0;
  // Mails published after adding and after removing; 0 or less: none.
  virtual int32_t GetAssembledMail() const = 0;
  virtual int32_t GetDisassembledMail() const = 0;
};

namespace ComponentAssemblyMail {
// To the assemblier (data: the assembly); published once it is filled; and
// by an assembly as it goes (data: the assembly).
constexpr int32_t kAssembleRequest = 24876, kAssembled = 2241, kAssemblyGone = 2408;
}  // namespace ComponentAssemblyMail

namespace AssemblyDetail {
inline void Announce(HObject& from, int32_t mail, uint16_t param, intptr_t data) {
  from.PublishMail(mail, param, data);
  HChangeCollector::Record(HIdentifiableVariant(from.GetObjectId(), mail, param, data));
}
}  // namespace AssemblyDetail

// The makers of the panels' assembliers, by the assemblier's object id.
using HAssemblierMaker = std::function<HObject*(HObject* parent)>;
void SetAssemblierMaker(int32_t assemblierId, HAssemblierMaker maker);
HObject* MakeAssemblier(int32_t assemblierId, HObject* parent);

template <class USlot>
class HComponentAssembly {
 public:
  using Slot = USlot;
  class HAssembly : public HObject {
   public:
    HAssembly(HObject* parent, int32_t id, int32_t assemblierId) : HObject(parent, id), m_assemblierId(assemblierId) {}
    ~HAssembly() override {
      Clear();
      m_assembled = false;
      PublishMail(ComponentAssemblyMail::kAssemblyGone, 0, reinterpret_cast<intptr_t>(this));
    }
    const char* GetClassName() const override { return "HAssembly"; }
    // Adopts the component when its slot is free; a taken slot or a null
    // component leaves the assembly as it was and the caller the owner.
    bool Add(USlot slot, IAssemblableComponent* component) {
      if (!component || !m_components.emplace(slot, component).second) return false;
      component->Assemble();
      Tell(component->GetAssembledMail(), slot, component);
      return true;
    }
    // Disassembles and deletes what the slot holds.
    void Remove(USlot slot) {
      auto at = m_components.find(slot);
      if (at == m_components.end()) return;
      IAssemblableComponent* component = at->second;
      m_components.erase(at);
      component->Disassemble();
      Tell(component->GetDisassembledMail(), slot, component);
      delete component;
    }
    // Every slot in ascending order.
    void Clear() {
      while (!m_components.empty()) Remove(m_components.begin()->first);
    }
    IAssemblableComponent* Component(USlot slot) const {
      auto at = m_components.find(slot);
      return at == m_components.end() ? nullptr : at->second;
    }
    size_t Count() const { return m_components.size(); }
    int32_t AssemblierId() const { return m_assemblierId; }
    bool IsAssembled() const { return m_assembled; }
    // The owning state asks its assemblier to fill the assembly when the
    // assemblier is there; marked assembled either way.
    void RequestAssembly() {
      if (IsObjectIdRegistered(m_assemblierId))
        SendMail(m_assemblierId, ComponentAssemblyMail::kAssembleRequest, 0, reinterpret_cast<intptr_t>(this));
      m_assembled = true;
    }

   private:
    void Tell(int32_t mail, USlot slot, IAssemblableComponent* component) {
      if (mail > 0)
        AssemblyDetail::Announce(*this, mail, static_cast<uint16_t>(slot), reinterpret_cast<intptr_t>(component));
    }
    std::map<USlot, IAssemblableComponent*> m_components;
    int32_t m_assemblierId;
    bool m_assembled = false;
  };

  class IAssemblier : public HObject {
   public:
    using HObject::HObject;
    virtual void Assemble(HAssembly& assembly) = 0;
    void OnMail(HMessage& record) override {
      if (record.mailId != ComponentAssemblyMail::kAssembleRequest || record.data == 0) {
        HObject::OnMail(record);
        return;
      }
      Assemble(*reinterpret_cast<HAssembly*>(record.data));
      AssemblyDetail::Announce(*this, ComponentAssemblyMail::kAssembled, 0, record.data);
    }
  };

  // What a state holds while its panel lasts: the assemblier its maker
  // gives (none when no maker is installed) and the assembly it fills.
  class HPanel {
   public:
    ~HPanel() { Close(); }
    void Open(int32_t assemblierId, int32_t assemblyId) {
      Close();
      m_assemblier.reset(MakeAssemblier(assemblierId, nullptr));
      m_assembly = std::make_unique<HAssembly>(nullptr, assemblyId, assemblierId);
      m_assembly->RequestAssembly();
    }
    // The components go before the assemblier that made them.
    void Close() {
      m_assembly.reset();
      m_assemblier.reset();
    }
    HAssembly* Assembly() const { return m_assembly.get(); }

   private:
    std::unique_ptr<HObject> m_assemblier;
    std::unique_ptr<HAssembly> m_assembly;
  };
};

namespace VolumeRenderPanel {
enum USlot : int32_t { ViewFindSlot = 0, KeyPadSlot = 3 };
// The assemblier, the assembly the render display holds while it lasts.
constexpr int32_t kAssemblierId = 3523, kAssemblyId = 3522;
}  // namespace VolumeRenderPanel
namespace VolumePreviewPanel {
enum USlot : int32_t { ViewFindSlot = 0 };
constexpr int32_t kAssemblierId = 3524, kAssemblyId = 3521;
}  // namespace VolumePreviewPanel
namespace VolumeResetRoiPanel {
enum USlot : int32_t { ViewFindSlot = 0 };
constexpr int32_t kAssemblierId = 3546, kAssemblyId = 3547;
}  // namespace VolumeResetRoiPanel

using HVolumeRenderAssembly = HComponentAssembly<VolumeRenderPanel::USlot>;
using HVolumePreviewAssembly = HComponentAssembly<VolumePreviewPanel::USlot>;
using HVolumeResetRoiAssembly = HComponentAssembly<VolumeResetRoiPanel::USlot>;
