#pragma once
// The image-parameter backup: which images' settings were kept at the last
// freeze or live mode change, so that the next live mode starts from them.
// One per program. The records themselves are the image model's; here each
// kind keeps its present flag and the image it was taken from.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"

class HModeImage;

// What the B record and the time-line records (M, anatomical M) both carry
// for each of the four B areas: a flag, a three-word entry and a value. It
// travels with whichever record the shown mode edits.
struct HAreaLineBlock {
  uint8_t flags[4] = {};
  int32_t entries[4][3] = {};
  int32_t values[4] = {};
  bool operator==(const HAreaLineBlock&) const = default;
};

struct HImgParaBackup {
  struct Entry {
    uint8_t present = 0;
    const HModeImage* from = nullptr;
    HAreaLineBlock lines;
  };
  Entry b, m, pw, cw, ecg, am;
  Entry contrast[2];
  // The ECG trace's display record as it was when kept (the slot's image
  // may be gone by the time the next display restores it), and the id of
  // the image it came from (0: none copied).
  HECGDispParaRec ecgDisp;
  int32_t ecgDispFrom = 0;
  uint8_t bZoomOff = 0;
  // The display records the B entry and the contrast pair's entries were
  // kept with: the B picture's, then the tissue picture's and the contrast
  // picture's of the contrast display.
  HBCDispParaRec bDisp;
  HBCDispParaRec contrastDisp[2];
  // The B entry's display record was last filled from the contrast pair:
  // the B picture shown next takes it back (its own maps, the pair's
  // shared settings).
  uint8_t bDispFromContrast = 0;

  void Clear() { *this = HImgParaBackup{}; }
  // An exam's start gives the contrast pictures and the B picture the
  // preset's maps: what the contrast display kept of its pictures, and the
  // B record's taking of them, no longer holds.
  void DropContrastPair() {
    contrast[0] = contrast[1] = Entry{};
    contrastDisp[0] = contrastDisp[1] = HBCDispParaRec{};
    bDispFromContrast = 0;
  }
  // What a picture shows alike as the B picture and in the contrast pair
  // (its geometric transform, the B pseudo-colour switch and the biopsy
  // kit) goes from the B record into both contrast records, or from the
  // contrast picture's record back into the B record; the grey maps stay
  // each record's own.
  void ShareBContrastSettings(bool toContrast);
  // A time-line mode takes the B record's area block into its own record;
  // a record not kept yet is taken from the image first.
  void CarryLinesFromB(Entry& to, const HModeImage* owner) {
    if (!b.present) return;
    if (!to.present) {
      to.present = 1;
      to.from = owner;
    }
    to.lines = b.lines;
  }
  // Leaving it gives the block back, only when both records are kept.
  void CarryLinesToB(const Entry& from) {
    if (b.present && from.present) b.lines = from.lines;
  }
};

HImgParaBackup& GetImgParaBackup();

// What the imaging engine does for a handover of the zoom-navigation
// picture: the frame at a review position of an area, and writing one
// back into an area's cine data. Without an engine nothing is handed over.
class HZoomNaviFrames {
 public:
  virtual ~HZoomNaviFrames() = default;
  virtual bool ReadFrame(int32_t area, int32_t frame, std::vector<uint8_t>& out) = 0;
  virtual void WriteFrame(int32_t area, const std::vector<uint8_t>& frame) = 0;
};
