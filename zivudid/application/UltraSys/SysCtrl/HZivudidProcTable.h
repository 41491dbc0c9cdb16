#pragma once
// The Zivudid back-end processing values taken from the probe data: two sets
// of the same elements, the first for PW, the second for CW, both refreshed
// from the current probe's blocks; loading a set changes only that set.
// Both sets go to and come from tagged data sets, one sub-group per set.
// Beside it, the level indices the image-parameter facade last chose.
// Application thread only.
#include <cstdint>

class HElement;
class HFile;
class HProbePodSet;

struct HZivudidProcSet {
  float envelopeA[6];
  float envelopeB[6];
  float envelopeC[6];
  float envelopeD[6];
  uint32_t envelopeRecord1[3];
  uint32_t envelopeRecord2[3];
  uint32_t envelopeSmoothing[15];
  float gainCurve1[31];
  float gainCurve2[31];
  float audioGain[7];
  float compression[6];
  float audioProcessing;
  float backEnd0;
  float backEnd2;
  float backEnd3;
};

struct HZivudidProcTable {
  HZivudidProcSet first;   // PW
  HZivudidProcSet second;  // CW
};

struct HZivudidProcSelection {
  int32_t pwThreshold, cwThreshold;
  int32_t pwSmoothing, cwSmoothing;
  int32_t pwGain, cwGain;
  int32_t pwCompression, cwCompression;
  // The last colour-table selection: a 16-bit value, then two 32-bit ones.
  int32_t colourTable[3];
};

HZivudidProcTable* GetZivudidProcTable();
HZivudidProcSelection* GetZivudidProcSelection();
// Both sets from the current probe's blocks (or the given set's).
void FillZivudidProcTable();
void FillZivudidProcTable(const HProbePodSet& pods);
// A sub-group with the id holding the set's elements, little-endian words.
bool SaveZivudidProcFirstSet(HElement* group, int32_t id);
bool SaveZivudidProcSecondSet(HElement* group, int32_t id);
// Reads the set's elements from the sub-group with the id; the file is the
// one the data set is read from lazily (null when it is all in memory).
bool LoadZivudidProcFirstSet(HElement* group, int32_t id, HFile* file);
bool LoadZivudidProcSecondSet(HElement* group, int32_t id, HFile* file);
// The same for a set held elsewhere (an image file's copy), in the first
// set's tags or the second's; a set not read whole is left as it was.
bool SaveZivudidProcSet(const HZivudidProcSet& set, bool first, HElement* group, int32_t id);
bool LoadZivudidProcSet(HZivudidProcSet& set, bool first, HElement* group, int32_t id, HFile* file);
