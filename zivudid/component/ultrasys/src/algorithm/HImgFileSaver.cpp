#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"

void HImgFileSaver::Note(int32_t operation, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_journal.push_back({operation, {a, b, c, d, 0, 0}});
}

std::vector<HImgFileSaver::Request> HImgFileSaver::Journal() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_journal;
}

void HImgFileSaver::SaveLastCine(intptr_t folder, intptr_t ms, intptr_t cycles, intptr_t area) {
  Note(1045, folder, ms, cycles, area);
}
void HImgFileSaver::StartFutureCine(intptr_t folder, intptr_t ms, intptr_t cycles, intptr_t area) {
  Note(1046, folder, ms, cycles, area);
}
void HImgFileSaver::EndFutureCine() { Note(10461); }
void HImgFileSaver::AbortFutureCine() { Note(10462); }
void HImgFileSaver::SaveCineRanges(intptr_t folder, intptr_t ranges) { Note(1047, folder, ranges); }
void HImgFileSaver::SaveScreenImages(intptr_t folder, intptr_t selection) { Note(1048, folder, selection); }
void HImgFileSaver::CancelSave() { Note(1049); }
