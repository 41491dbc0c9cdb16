#include "zivudid/component/measure/HMeasRuler.h"

#include <algorithm>

void HScriptedRuler::Confirm(std::deque<float>& script) {
  if (m_complete) return;
  if (!script.empty()) {
    m_last = script.front();
    script.pop_front();
  }
  const MeasMethodRow* row = FindMeasMethod(m_request.methodCode);
  const int32_t results = row ? std::max(row->resultCount, 1) : 1;
  m_complete = true;
  if (!m_request.listener) return;
  // The listener may end this ruler from its callbacks: the values are the
  // ruler's last words.
  HBasicControllerInterface* listener = m_request.listener;
  listener->OnRulerValues(std::vector<float>(static_cast<size_t>(results), m_last));
  listener->OnRulerFinished();
}
