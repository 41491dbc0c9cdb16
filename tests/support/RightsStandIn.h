#pragma once
// Stands in for the login manager's right check while it lives: only the
// rights in the set are held.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"

class RightsStub : public HObject {
 public:
  RightsStub(HObject* parent, std::vector<intptr_t> rights) : HObject(parent, LOGIN_MANAGER_ID), held(std::move(rights)) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == SESSION_MAIL_HAS_RIGHT) r.result = std::count(held.begin(), held.end(), r.data) ? 1 : 0;
  }
  std::vector<intptr_t> held;
};
