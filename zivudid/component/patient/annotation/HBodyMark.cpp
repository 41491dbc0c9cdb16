#include "zivudid/component/patient/annotation/HBodyMark.h"

#include <iterator>

namespace {
const HBodyMarkDef kBodyMarks[] = {
    {0, 0, 0, "BOVINE_1.bmp", "BOVINE_1_Small.bmp"}, {1, 0, 0, "BOVINE_2.bmp", "BOVINE_2_Small.bmp"},
    {2, 0, 0, "BOVINE_3.bmp", "BOVINE_3_Small.bmp"}, {3, 0, 0, "CAT_1.bmp", "CAT_1_Small.bmp"},
    {4, 0, 0, "CAT_2.bmp", "CAT_2_Small.bmp"},       {5, 0, 0, "CAT_3.bmp", "CAT_3_Small.bmp"},
    {6, 0, 0, "DOG_1.bmp", "DOG_1_Small.bmp"},       {7, 0, 0, "DOG_2.bmp", "DOG_2_Small.bmp"},
    {8, 0, 0, "DOG_3.bmp", "DOG_3_Small.bmp"},       {9, 0, 0, "EQUINE_1.bmp", "EQUINE_1_Small.bmp"},
    {10, 0, 0, "EQUINE_2.bmp", "EQUINE_2_Small.bmp"}, {11, 0, 0, "EQUINE_3.bmp", "EQUINE_3_Small.bmp"},
    {12, 0, 0, "OTHER_1.bmp", "OTHER_1_Small.bmp"},   {13, 0, 0, "OTHER_2.bmp", "OTHER_2_Small.bmp"},
    {14, 0, 0, "OTHER_3.bmp", "OTHER_3_Small.bmp"},   {15, 0, 0, "OVINE_1.bmp", "OVINE_1_Small.bmp"},
    {16, 0, 0, "OVINE_2.bmp", "OVINE_2_Small.bmp"},   {17, 0, 0, "OVINE_3.bmp", "OVINE_3_Small.bmp"},
};
}  // namespace

const HBodyMarkDef* HBodyMarkLibDef::FindDef(int32_t id) {
  for (const HBodyMarkDef& d : kBodyMarks)
    if (d.id == id) return &d;
  return nullptr;
}

int32_t HBodyMarkLibDef::Size() { return static_cast<int32_t>(std::size(kBodyMarks)); }

HBodyMarkProbeCtrl::HBodyMarkProbeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t state)
    : HWidget(parent, id, x, y, kSize, kSize), m_direction(state) {}

void HBodyMarkProbeCtrl::OnMail(HMessage& record) {
  if (record.mailId == BODYMARK_MAIL_MARKER_MOVE) {
    const auto dx = static_cast<int16_t>(record.data & 0xFFFF), dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
    MoveBy(dx, dy);
    return;
  }
  HWidget::OnMail(record);
}
