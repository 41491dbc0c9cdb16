#pragma once
// Answers a service tool's question, as text, for the values behind the
// velocity scale (the ruler) of the colour image or of the spectrum that
// the current display mode shows: lines of name=value read from the
// image's parameter and display records. One reply buffer, bounded, reused
// by every command. Application thread only.
#include <cstddef>
#include <cstdint>

struct HDispModeInfo;

// The question to the imaging root (data: the command text; result: the
// reply text).
constexpr int32_t RULER_QUERY_MAIL = 2454;

class HRulerParamQuery {
 public:
  static constexpr size_t kReplyBytes = 4816;
  // info: the display-mode record the replies are read from (not owned).
  explicit HRulerParamQuery(const HDispModeInfo* info);
  ~HRulerParamQuery();
  HRulerParamQuery(const HRulerParamQuery&) = delete;
  HRulerParamQuery& operator=(const HRulerParamQuery&) = delete;

  // The reply to a command ("Query C Ruler Param", "Query D Ruler Param",
  // any letter case); valid until the next command.
  const char* Run(const char* command);

 private:
  const HDispModeInfo* m_info;
  char m_reply[kReplyBytes] = {};
};

// The colour and the spectrum queries on a reply buffer of the given size.
void QueryColourRuler(const char* command, const HDispModeInfo& info, char* reply, size_t size);
void QuerySpectrumRuler(const char* command, const HDispModeInfo& info, char* reply, size_t size);
