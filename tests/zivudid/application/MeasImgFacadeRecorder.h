#pragma once
// Stands in front of the measurement side's facade the program installed:
// each request is noted by name and passed on, and the installed one is put
// back when the recorder goes (also when an assertion ends the case early).
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/IMeasImgFacade.h"

class MeasImgFacadeRecorder final : public IMeasImgFacade {
 public:
  MeasImgFacadeRecorder() : m_installed(GetMeasImgFacade()) { SetMeasImgFacade(this); }
  ~MeasImgFacadeRecorder() override { SetMeasImgFacade(m_installed); }
  MeasImgFacadeRecorder(const MeasImgFacadeRecorder&) = delete;
  MeasImgFacadeRecorder& operator=(const MeasImgFacadeRecorder&) = delete;

  bool Heard(const std::string& request) const {
    for (const std::string& h : heard)
      if (h == request) return true;
    return false;
  }
  std::vector<std::string> heard;

  intptr_t RunImageAlgorithm(uint32_t command, void* block) override {
    heard.push_back("RunImageAlgorithm");
    return m_installed ? m_installed->RunImageAlgorithm(command, block) : 0;
  }
  bool BeginImageData(int32_t ticks) override {
    heard.push_back("BeginImageData");
    return m_installed && m_installed->BeginImageData(ticks);
  }
  bool EndImageData(int32_t ticks) override {
    heard.push_back("EndImageData");
    return m_installed && m_installed->EndImageData(ticks);
  }
  bool GetDisplayBuffer(const uint8_t** buffer, int32_t* width, int32_t* height) override {
    heard.push_back("GetDisplayBuffer");
    return m_installed && m_installed->GetDisplayBuffer(buffer, width, height);
  }
  HFeAutoTracePara* GetAutoTraceParams() override {
    heard.push_back("GetAutoTraceParams");
    return m_installed ? m_installed->GetAutoTraceParams() : nullptr;
  }
  int32_t FirstHeldColumn(int16_t strip) override {
    heard.push_back("FirstHeldColumn");
    return m_installed ? m_installed->FirstHeldColumn(strip) : -1;
  }
  bool ReadEnvelopeColumns(int16_t strip, int32_t first, int32_t last, int32_t kind,
                           std::vector<int16_t>& out) override {
    heard.push_back("ReadEnvelopeColumns");
    out.clear();
    return m_installed && m_installed->ReadEnvelopeColumns(strip, first, last, kind, out);
  }
  HSpecCycleMark GetCycleMark(int16_t strip) override {
    heard.push_back("GetCycleMark");
    return m_installed ? m_installed->GetCycleMark(strip) : HSpecCycleMark();
  }
  void RedrawStrip(int16_t strip) override {
    heard.push_back("RedrawStrip");
    if (m_installed) m_installed->RedrawStrip(strip);
  }

 private:
  IMeasImgFacade* const m_installed;
};
