/*
 * Answers two text commands about the velocity scale by reading parameter and display records of
 * the images currently shown. Run matches the command and passes its handler the display-mode
 * record and the shared reply buffer. Each handler writes the "No Image!" reply first, so an early
 * return needs no text of its own, and replaces it through Answer once an image is found. Every
 * reply begins by echoing the command text.
 */
#include "zivudid/component/imaging/dispmode/HRulerParamQuery.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"

namespace {

void NoImage(const char* command, char* reply, size_t size) {
  std::snprintf(reply, size, "%s\nFailed!\nNo Image!\n", command);
}

// The "OK" line and the values after it, or "Out of buffer" when either
// does not fit whole.
template <class... Values>
void Answer(const char* command, char* reply, size_t size, const char* format, Values... values) {
  // snprintf returns the length it wanted, without the terminator, so a result equal to size
  // already means truncation. With size 20 and a 6-character head, a body of 13 fits and one of 14
  // gives "Out of buffer!", written over the partial answer from the start.
  const int head = std::snprintf(reply, size, "%s\nOK!\n", command);
  const bool fits = head > 0 && static_cast<size_t>(head) < size;
  const int body = fits ? std::snprintf(reply + head, size - static_cast<size_t>(head), format, values...) : -1;
  if (body <= 0 || static_cast<size_t>(head + body) >= size)
    std::snprintf(reply, size, "%s\nFailed!\nOut of buffer!\n", command);
}

const HImg* ImageIn(const HModeImage* slot) { return slot ? slot->GetImage() : nullptr; }

// What the colour ruler reads, from a colour M or a colour B image.
struct ColourRuler {
  int32_t prf, k, selector;
  float txFreq;
  // Both pointers are taken from the image's display record without copying the elements, so they
  // serve only while the query runs.
  const HColorMapState* maps;
  const float* velocity;
};

}  // namespace

void QueryColourRuler(const char* command, const HDispModeInfo& info, char* reply, size_t size) {
  NoImage(command, reply, size);
  ColourRuler r{};
  // A shown M image takes precedence: if its index is outside 0 to 3 or its slot holds no HMImg,
  // the query ends without trying the B image.
  if (info.shownMCount > 0) {
    const int32_t at = info.activeShownIndex;
    const auto* m = at >= 0 && at < 4 ? dynamic_cast<const HMImg*>(ImageIn(info.shownM[at])) : nullptr;
    if (!m) return;
    const HMImgParaRec& p = m->GetParaRec();
    const HMDispParaRec& d = m->GetDispParaRec();
    r = {p.value2014, p.value1927, d.colorModeValue, p.cTxFreq, d.maps, d.velocity};
  } else if (info.shown2DCount > 0) {
    const auto* b = dynamic_cast<const HBCImg*>(ImageIn(info.shown2D[0]));
    if (!b) return;
    const HBCImgParaRec& p = b->GetParaRec();
    const HBCDispParaRec& d = b->GetDispParaRec();
    r = {p.value1922, p.value1927, d.colorMapIndex, p.cTxFreq, d.maps, d.velocity};
  } else {
    return;
  }
  // Selector 0 keeps the "No Image!" reply, while a value outside 0 to 4 is still answered, with
  // baseline and reverse both 0.
  if (r.selector == 0) return;
  // Selectors 1 to 4: speed, power, TVI, TEI.
  const HColorMapState* map = r.selector >= 1 && r.selector <= 4 ? &r.maps[r.selector - 1] : nullptr;
  const int32_t baseline = map ? map->baseline : 0;
  const int32_t reverse = map && map->reverse ? 1 : 0;
  const float a = r.velocity[0], b = r.velocity[1];
  // Reversal swaps the two ends and negates them: velocity {-0.5, 0.7} gives up 0.7 and down -0.5,
  // or reversed, up 0.5 and down -0.7.
  const float up = reverse ? -a : b, down = reverse ? -b : a;
  Answer(command, reply, size,
         "n_CPrf=%d\nn_CKcoef=%d\nn_CFrq=%d\nn_CBaseLine=%d\nn_CReverse=%d\nf_CUpScale=%0.3f\nf_CDownScale=%0.3f\n",
         static_cast<int>(r.prf), static_cast<int>(r.k), static_cast<int>(r.txFreq + 0.5f), static_cast<int>(baseline),
         static_cast<int>(reverse), static_cast<double>(up), static_cast<double>(down));
}

void QuerySpectrumRuler(const char* command, const HDispModeInfo& info, char* reply, size_t size) {
  NoImage(command, reply, size);
  int32_t prf = 0, baseline = 0, reverse = 0;
  float txFreq = 0;
  const HDopDispParaRec* d = nullptr;
  // A PW flag without a usable PW image falls through to the CW test, so the reply stays "No
  // Image!" only when both fail.
  if (const auto* pw = info.pwShown ? dynamic_cast<const HPwImg*>(ImageIn(info.pwImg)) : nullptr) {
    const HPwImgParaRec& p = pw->GetParaRec();
    d = &pw->GetDispParaRec();
    prf = p.prf;
    txFreq = p.txFreq;
    // Tissue Zivudid has a baseline and reversal of its own.
    baseline = p.mode != 0 ? d->tdiBaseline : d->baseline;
    reverse = (p.mode != 0 ? d->tdiReverse : d->reverse) ? 1 : 0;
  } else if (const auto* cw = info.cwShown ? dynamic_cast<const HCwImg*>(ImageIn(info.cwImg)) : nullptr) {
    const HCwImgParaRec& p = cw->GetParaRec();
    d = &cw->GetDispParaRec();
    prf = p.prf;
    txFreq = p.txFreq;
    baseline = d->baseline;
    reverse = d->reverse ? 1 : 0;
  } else {
    return;
  }
  const float a = d->velocity[0], b = d->velocity[1];
  // Unlike the colour ruler, reversal here swaps the ends and keeps their signs: {-0.5, 0.7}
  // reversed gives up -0.5 and down 0.7.
  const float up = reverse ? a : b, down = reverse ? b : a;
  Answer(command, reply, size,
         "n_DPrf=%d\nn_DFrq=%d\nn_DBaseLine=%d\nn_DAngle=%d\nn_DReverse=%d\nf_DUpScale=%0.3f\nf_DDownScale=%0.3f\n",
         static_cast<int>(prf), static_cast<int>(txFreq + 0.5f), static_cast<int>(baseline), static_cast<int>(d->angle),
         static_cast<int>(reverse), static_cast<double>(up), static_cast<double>(down));
}

HRulerParamQuery::HRulerParamQuery(const HDispModeInfo* info) : m_info(info) {}

HRulerParamQuery::~HRulerParamQuery() { m_info = nullptr; }

const char* HRulerParamQuery::Run(const char* command) {
  static const struct {
    const char* name;
    void (*handler)(const char*, const HDispModeInfo&, char*, size_t);
  } kCommands[] = {{"Query C Ruler Param", QueryColourRuler}, {"Query D Ruler Param", QuerySpectrumRuler}};
  // strcasecmp must not be given null, so a null command becomes empty text, matches no name and
  // ends in the unsupported reply.
  const char* text = command ? command : "";
  for (const auto& c : kCommands)
    if (strcasecmp(text, c.name) == 0) {
      if (m_info) {
        c.handler(text, *m_info, m_reply, sizeof m_reply);
      } else {
        NoImage(text, m_reply, sizeof m_reply);
      }
      return m_reply;
    }
  std::snprintf(m_reply, sizeof m_reply, "%s\nFailed!\nunsupported command !", text);
  return m_reply;
}
