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
