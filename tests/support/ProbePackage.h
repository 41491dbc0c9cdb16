#pragma once
// A probe's data package built block by block from a shipped probe model,
// as the probe data folder holds it: the sections of its seven basic blocks
// (or of every probe block), each named with the folder's prefix.
#include <string>
#include <vector>

#include "tools/probe_data/ProbeDataContent.h"
#include "tools/probe_data/ProbeDataWriter.h"
#include "zivudid/application/UltraSys/probedata/HPod.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"

inline std::vector<HPodSection> ProbeSections(const HProbeModel& model, const std::string& prefix, bool all,
                                              uint16_t id = 0, const char* name = nullptr) {
  HProbePodSet scratch(0);
  std::vector<HPod*> blocks = scratch.m_basic.Blocks();
  if (all)
    for (HPod* b : scratch.AllBlocks())
      if (!scratch.m_basic.m_blocks.count(b->GetId()) && !scratch.m_library.m_blocks.count(b->GetId()))
        blocks.push_back(b);
  HProbeModel m = model;
  if (id) m.id = id;
  if (name) m.name = name;
  std::vector<HPodSection> out;
  for (HPod* b : blocks)
    out.push_back({prefix + HPodNameTable::GetInstance().IdToName(b->GetId()) + ".bin",
                   MakeBlockSection(b->GetId(), MakeBlockBytes(b->GetId(), b->GetSize(), &m))});
  return out;
}
