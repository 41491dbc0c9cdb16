#pragma once
// The base-line key's arbiter (object 3644, below the key arbiter): the key
// moves the base line of a frozen spectrum, PW before CW, and otherwise the
// colour base line of the B picture while colour is on (its flag, mail 2305).
#include <cstdint>

#include "src/kernel/HObject.h"

class HBaseLinePoleArbiter : public HObject {
 public:
  static constexpr int32_t kObjectId = 3644;
  static constexpr int32_t kBaseLineKeyMail = 2289, kColourFlagMail = 2305;
  explicit HBaseLinePoleArbiter(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HBaseLinePoleArbiter"; }
  void OnMail(HMessage& record) override;

  bool ColourFlag() const { return m_colour; }

 private:
  bool m_colour = false;
};
