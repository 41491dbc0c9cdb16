#pragma once
// The image clock (object 26): the date and time the imaging screen shows and
// stored images and measurements take. It follows the system clock's
// refreshes second by second unless held (a reviewed image keeps its own
// time), and it can be set to a given date and time.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"

// Published by the image clock when its date-time changed.
constexpr uint16_t IMAGE_CLOCK_CHANGED_PARAM = 65;
// Low byte of the param: 4 set (data: the date-time), 9 query (result: a
// pointer to the clock's date-time).

class HImgTimer : public HObject {
 public:
  explicit HImgTimer(HObject* parent);
  ~HImgTimer() override;
  void OnMail(HMessage& record) override;
  const HDateTime& Value() const { return m_value; }

 private:
  void Changed();

  intptr_t m_hold = 0;
  HDateTime m_value;
};
