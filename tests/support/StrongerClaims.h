#pragma once
// Claims of a higher priority on the run mode, the menu and the pointer, and
// which managers still keep a claim of an owner: for modes that must give
// back everything they took when one resource is kept from them.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"

struct StrongerClaims {
  struct Row {
    const char* resource;
    std::function<void()> take, give;
  };
  // The ids, in the order given, of the managers holding a claim of owner.
  static std::string HeldBy(std::initializer_list<const HResManager*> managers, const HObject* owner) {
    std::string which;
    for (const HResManager* m : managers)
      for (const ResUserInfo* claim : m->GetClaims())
        if (claim->applicant->GetOwner() == owner) which += std::to_string(m->GetObjectId()) + " ";
    return which;
  }
  std::vector<Row> Rows() {
    constexpr int32_t kStronger = RES_DEFAULT_PRIORITY + 1;
    return {
        {"run mode", [this] { mode.Apply(0, kStronger, 1); }, [this] { mode.Release(RES_TAG_ANY); }},
        {"menu", [this] { menu.ApplyAt(0, nullptr, 0, kStronger); }, [this] { menu.Release(RES_TAG_ANY); }},
        {"pointer", [this] { pointer.Apply(true, true, 0, kStronger, true, nullptr, true, nullptr, 0); },
         [this] { pointer.Release(RES_TAG_ANY); }},
    };
  }
  HObject owner{nullptr, -1};
  HModeResApplicant mode{&owner};
  HMenuResApplicant menu{&owner};
  HMouseResApplicant pointer{&owner};
};
