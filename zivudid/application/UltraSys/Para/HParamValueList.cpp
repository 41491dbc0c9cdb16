#include "zivudid/application/UltraSys/Para/HParamValueList.h"

bool FillIntValueList(HParamValueList& list, int32_t maximum, int32_t minimum, int32_t step) {
  const int64_t s = step > 0 ? step : 1;
  const int64_t span = static_cast<int64_t>(maximum) - minimum;
  if (span < 0 || span / s > 2147483646) return false;
  auto values = std::make_unique<std::vector<int32_t>>();
  values->reserve(static_cast<size_t>(span / s + 1));
  for (int64_t v = minimum; v <= maximum; v += s) values->push_back(static_cast<int32_t>(v));
  list.apart = 0;
  list.entries = std::move(values);
  return true;
}

void FillSwitchValueList(HParamValueList& list) {
  list.apart = 0;
  list.entries = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{0, 1});
}

void AnswerIntValueList(HMessage& record, int32_t maximum, int32_t minimum, int32_t step) {
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  if (!list) return;
  list->Release();
  record.result = FillIntValueList(*list, maximum, minimum, step) ? record.data : 0;
}

void AnswerSwitchValueList(HMessage& record) {
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  if (!list) return;
  list->Release();
  FillSwitchValueList(*list);
  record.result = record.data;
}

void AnswerFloatValueList(HMessage& record, float maximum, float minimum, float step) {
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  if (!list) return;
  list->Release();
  if (step <= 0.0f) step = 1.0f;
  if ((maximum - minimum) / step + 1.0f <= 0.0f) {
    record.result = 0;
    return;
  }
  list->apart = 1;
  list->entries = std::make_unique<std::vector<int32_t>>();
  list->values = std::make_unique<std::vector<float>>();
  int32_t index = 0;
  for (float a = minimum; a <= maximum; a += step) {
    list->values->push_back(a);
    list->entries->push_back(index++);
    // Where the step no longer moves the sum the list would never end.
    if (a + step == a) break;
  }
}
