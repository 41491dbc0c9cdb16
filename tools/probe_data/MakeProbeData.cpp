// Writes the probe data store of the drive tree under the default probe data
// folder: the global package, a linear probe with the modes Normal and TDI,
// a convex probe with two patterns, a phased-array probe in the loose form
// with a TDI package, a transesophageal probe, a mechanical volume probe
// with its volume modes and a biplane probe. Folder, file and section
// names are written in mixed case on purpose: the system finds them
// whatever their case.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/probe_data/ProbeDataContent.h"
#include "tools/probe_data/ProbeDataWriter.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"

namespace {

std::vector<HPod*> ProbeBlocks(HProbePodSet& set) {
  std::vector<HPod*> out = set.m_basic.Blocks();
  for (HPod* b : set.AllBlocks())
    if (!set.m_library.m_blocks.count(b->GetId()) && !set.m_basic.m_blocks.count(b->GetId())) out.push_back(b);
  return out;
}

std::vector<HPodSection> Sections(const std::vector<HPod*>& blocks, const std::string& prefix,
                                  const HProbeModel* probe) {
  std::vector<HPodSection> out;
  for (HPod* b : blocks) {
    HPodSection s;
    s.name = prefix + HPodNameTable::GetInstance().IdToName(b->GetId()) + ".bin";
    s.bytes = MakeBlockSection(b->GetId(), MakeBlockBytes(b->GetId(), b->GetSize(), probe));
    out.push_back(std::move(s));
  }
  return out;
}

bool WritePackage(const std::string& host, const std::string& packageName, const std::vector<HPodSection>& sections) {
  return WriteHostFile(host, MakePodPackage(packageName, sections));
}

// The fuzz target's seeds: packages named "P" holding the three blocks it
// reads, whole, without table entries, with a short section, and empty.
int WriteSeeds(const std::string& folder) {
  const HProbeModel& p = ShippedProbes()[0];
  HGenInfo gen;
  HTxChipCtrl chip;
  HPrbImg picture;
  std::vector<HPod*> three = {&gen, &chip, &picture};
  std::vector<HPodSection> all = Sections(three, "P", &p);
  std::vector<HPodSection> shortOne = all;
  shortOne[0].bytes.resize(40);
  bool ok = WriteHostFile(folder + "/whole.pod", MakePodPackage("P", all)) &&
            WriteHostFile(folder + "/short_section.pod", MakePodPackage("P", shortOne)) &&
            WriteHostFile(folder + "/one_section.pod", MakePodPackage("P", {all[1]})) &&
            WriteHostFile(folder + "/empty_table.pod", MakePodPackage("P", {})) &&
            WriteHostFile(folder + "/loose_section.bin", all[0].bytes);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds") return WriteSeeds(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <drive tree root> | --seeds <folder>\n", argv[0]);
    return 2;
  }
  const std::string pid = std::string(argv[1]) + "/C/T7/image/PID/";
  HProbePodSet scratch(0);
  bool ok = WritePackage(pid + "GLOBAL.pod", "Global", Sections(scratch.m_library.m_list, "Global", nullptr));

  const std::vector<HProbeModel>& probes = ShippedProbes();
  const std::vector<HPod*> blocks = ProbeBlocks(scratch);
  // Linear: pattern 0 with Normal and TDI (TDI with its own colour bands).
  HProbeModel tdi = probes[0];
  tdi.cFreq10[0] = 50;
  tdi.cFreq10[1] = 60;
  ok = ok && WritePackage(pid + "lv-5/pattern0/Normal.pod", "LV-5\\pattern0\\Normal", Sections(blocks, "LV-5", &probes[0]));
  ok = ok && WritePackage(pid + "lv-5/pattern0/TDI.pod", "LV-5\\pattern0\\TDI", Sections(blocks, "LV-5", &tdi));
  // Convex: patterns 0 and 1.
  ok = ok && WritePackage(pid + "Cv-33/Pattern0/normal.pod", "cv-33\\PATTERN0\\NORMAL", Sections(blocks, "cv-33", &probes[1]));
  ok = ok && WritePackage(pid + "Cv-33/Pattern1/Normal.pod", "CV-33\\pattern1\\Normal", Sections(blocks, "CV-33", &probes[1]));
  // Phased array: the loose form, one file per section; its tissue folder
  // (the probe that offers TDI) with colour bands of its own.
  for (const HPodSection& s : Sections(blocks, "pv-115", &probes[2]))
    ok = ok && WriteHostFile(pid + "PV-115/pattern0/Normal/" + s.name, s.bytes);
  HProbeModel phasedTdi = probes[2];
  phasedTdi.cFreq10[0] = 30;
  phasedTdi.cFreq10[1] = 35;
  ok = ok && WritePackage(pid + "PV-115/pattern0/TDI.pod", "PV-115\\pattern0\\TDI",
                          Sections(blocks, "PV-115", &phasedTdi));
  ok = ok && WritePackage(pid + "EV-140/pattern0/Normal.pod", "EV-140\\pattern0\\Normal",
                          Sections(blocks, "EV-140", &probes[3]));
  // The volume probe: B imaging and the three volume modes, one package each.
  for (const char* mode : {"Normal", "4D", "Static3D", "Freehand3D"})
    ok = ok && WritePackage(pid + "VV-216/pattern0/" + mode + ".pod", std::string("VV-216\\pattern0\\") + mode,
                            Sections(blocks, "VV-216", &probes[4]));
  ok = ok && WritePackage(pid + "BP-150/pattern0/Normal.pod", "BP-150\\pattern0\\Normal",
                          Sections(blocks, "BP-150", &probes[5]));
  if (!ok) {
    std::fprintf(stderr, "make_probe_data: cannot write under %s\n", pid.c_str());
    return 1;
  }
  return 0;
}
