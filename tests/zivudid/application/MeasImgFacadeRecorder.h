#pragma once
// Stands in front of the measurement side's facade the program installed:
// each request is noted by name and passed on, and the installed one is put
// back when the recorder goes (also when an assertion ends the case early).
#include <cstdint>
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
  // The imaging commands in the order they were asked: the image-algorithm
  // requests, 1067 for the images held and 1068 for them let go.
  std::vector<uint32_t> commands;
  int32_t Count(uint32_t command) const {
    int32_t n = 0;
    for (uint32_t c : commands) n += c == command ? 1 : 0;
    return n;
  }

  intptr_t RunImageAlgorithm(uint32_t command, void* block) override {
    heard.push_back("RunImageAlgorithm");
    commands.push_back(command);
    return m_installed ? m_installed->RunImageAlgorithm(command, block) : 0;
  }
  bool BeginImageData(int32_t ticks) override {
    heard.push_back("BeginImageData");
    commands.push_back(1067);
    return m_installed && m_installed->BeginImageData(ticks);
  }
  bool EndImageData(int32_t ticks) override {
    heard.push_back("EndImageData");
    commands.push_back(1068);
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
