// volume_sim as a user runs it: the simulated volume probe through the
// parser, the collector, the active-volume thread and the ray-caster; its
// pictures measured by a Python reader of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"

namespace {

// Keeps the lines that begin with first, in file order. rfind with position 0 can match only at
// the start of the line, so this is a prefix test. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<std::string> Lines(const std::string& path, const std::string& first) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);)
    if (line.rfind(first, 0) == 0) out.push_back(line);
  return out;
}

// The capture is short enough for one volume. The printed count, the text files and the pictures
// are each checked, so one of them going wrong alone still fails the test.
TEST(VolumeSim, AStaticCaptureShowsTheSphereRoundAndInPlaceInEverySection) {
  TempRoot root;
  const std::string dir = root.Path() + "/out";
  ProgramResult r = RunProgram({HAL_VOLUME_SIM, "--mode", "3d", "--seconds", "0.45", "--grid", "96",
                                "--origin-sphere", "--png", dir},
                               "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 volumes written"), std::string::npos) << r.out;
  const auto volumes = Lines(dir + "/volumes.txt", "volume ");
  ASSERT_EQ(volumes.size(), 1u);
  // The spaces on both sides make the number a whole field: 61 matches, 161 or 610 does not.
  EXPECT_NE(volumes[0].find(" slices 61 "), std::string::npos) << volumes[0];
  const auto scanMode = Lines(dir + "/registers.txt", "scan mode ");
  ASSERT_EQ(scanMode.size(), 1u);
  EXPECT_EQ(scanMode[0], "scan mode 14");
  // The shape and place of the sphere are judged by the script alone. Its exit status is the
  // verdict, and r now holds the script's output, which explains a failure.
  r = RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/volume_sections.py", dir}, "",
                 {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* port : {"3d", "a", "b", "c"}) {
    std::ifstream png(dir + "/vol000_" + port + ".png", std::ios::binary);
    EXPECT_TRUE(png.good()) << port;
  }
}

TEST(VolumeSim, FourDVolumesComeOncePerSweepThereAndBack) {
  TempRoot root;
  const std::string dir = root.Path() + "/out";
  const ProgramResult r =
      RunProgram({HAL_VOLUME_SIM, "--mode", "4d", "--seconds", "1.3", "--grid", "32", "--png", dir}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto head = Lines(dir + "/volumes.txt", "mode ");
  ASSERT_EQ(head.size(), 1u);
  long long sweepUs = 0;
  // The sweep time is taken from the program's own head line because the spacing and the rate
  // below are derived from it. sscanf answers 1 only when all the text before the number matches,
  // so this one call also checks the mode, splay, quality and slice count.
  ASSERT_EQ(std::sscanf(head[0].c_str(), "mode 4d splay 60 quality 2 slices/sweep 61 sweep_us %lld", &sweepUs), 1)
      << head[0];
  const auto volumes = Lines(dir + "/volumes.txt", "volume ");
  // With fewer than two volumes the spacing loop below would have nothing to compare and would
  // pass.
  ASSERT_GE(volumes.size(), 2u);
  std::vector<long long> at;
  for (const std::string& v : volumes) {
    long long first = 0, slices = 0, us = 0;
    int index = 0;
    // Four conversions mean that each field was read; a line worded otherwise stops the test
    // before a meaningless time gets into at.
    ASSERT_EQ(std::sscanf(v.c_str(), "volume %d first %lld slices %lld at_us %lld", &index, &first, &slices, &us), 4);
    EXPECT_EQ(slices, 61) << v;
    at.push_back(us);
  }
  // Only the way down is kept: one volume every two sweeps.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 2 * sweepUs);
  EXPECT_NE(Lines(dir + "/volumes.txt", "refused 0").size(), 0u) << "no slice was refused";
  // The capture's settings, as the front end received them.
  std::ifstream regs(dir + "/registers.txt");
  std::stringstream text;
  text << regs.rdbuf();
  // The longer texts span several lines, so they check the order of the settings and that nothing
  // comes between them, not just that each is present. The groups themselves may stand anywhere in
  // the file.
  for (const char* want : {"batch open\nscan mode 15\nsplay angle 60\nline density 1\n",
                           "line range high 2032\nline range low 0\npoint range high 479\npoint range low 0\n",
                           "capture mode 1\nscan quality 2\nbatch close\n", "volume frames 61\n"})
    EXPECT_NE(text.str().find(want), std::string::npos) << want << " in\n" << text.str();
  char rate[64];
  // One volume takes two sweeps, so the rate per second is a million microseconds over twice the
  // sweep time: a sweep of 250000 us would give "capture rate 2.00". The newline at the end keeps
  // a number with more digits from matching.
  std::snprintf(rate, sizeof rate, "capture rate %.2f\n", 1e6 / (2.0 * static_cast<double>(sweepUs)));
  EXPECT_NE(text.str().find(rate), std::string::npos) << text.str();
}

// Reads the file in binary so that pictures can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A volume saved as raw data is what a later run (another phantom) shows,
// picture for picture; Python's struct reads the saved header.
TEST(VolumeSim, ASavedVolumeLoadedIntoAnotherRunShowsTheSamePictures) {
  TempRoot root;
  const std::string raw = root.Path() + "/volume.raw";
  // The runs share mode, duration and grid, so a difference between their pictures can come only
  // from the extra arguments. These go last, after the folder that belongs to --png.
  const auto run = [&](const std::string& dir, std::vector<std::string> extra) {
    std::vector<std::string> args{HAL_VOLUME_SIM, "--mode", "3d", "--seconds", "0.45", "--grid", "40", "--png", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramResult r = RunProgram(args, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
  };
  // The first run must finish before the second, which reads the raw file it writes. The third is
  // the control: it has the second run's seed but no raw file, so if its picture differs from the
  // saved one, the match of the loaded run is owed to the file and not to the seed.
  run(root.Path() + "/saved", {"--save-raw", raw});
  run(root.Path() + "/loaded", {"--seed", "99", "--load-raw", raw});
  run(root.Path() + "/other", {"--seed", "99"});
  const std::string grid = Lines(root.Path() + "/saved/volumes.txt", "volume ")[0];
  // The script unpacks the first 20 bytes, a four-byte mark and four little-endian 32-bit numbers,
  // and expects a 44-byte header followed by one byte per voxel. A grid of 40 by 40 by 40 would
  // make a file of 64044 bytes.
  const ProgramResult py = RunProgram(
      {"/usr/bin/python3", "-c",
       "import struct,sys\n"
       "b=open(sys.argv[1],'rb').read()\n"
       "m,v,nx,ny,nz=struct.unpack_from('<4sIIII',b,0)\n"
       "assert m==b'HVRD' and v==1 and len(b)==44+nx*ny*nz, (m,v,len(b))\n"
       "print('grid %d %d %d' % (nx,ny,nz))\n",
       raw},
      "", {}, true);
  ASSERT_EQ(py.status, 0) << py.out;
  // print ends its line with a newline, which is cut off here because the grid stands in the
  // middle of the volume line.
  EXPECT_NE(grid.find(py.out.substr(0, py.out.size() - 1)), std::string::npos) << grid << " / " << py.out;
  for (const char* port : {"3d", "a", "b", "c"}) {
    const std::string name = std::string("/vol000_") + port + ".png";
    EXPECT_EQ(FileText(root.Path() + "/loaded" + name), FileText(root.Path() + "/saved" + name)) << port;
  }
  EXPECT_NE(FileText(root.Path() + "/other/vol000_a.png"), FileText(root.Path() + "/saved/vol000_a.png"))
      << "another phantom shows another picture";
}

// The colour view beside the ports shows the port it is set to through that
// port's colours: the 3D port in pseudo colour, a section in grey; PIL
// compares the pictures.
TEST(VolumeSim, TheColourViewShowsItsPortInThatPortsColours) {
  TempRoot root;
  // One port with colour and one without, so that a view stuck in either manner fails one of the
  // cases.
  const struct {
    const char* view;
    const char* port;
    const char* coloured;  // whether the view has colour
  } cases[] = {{"0", "3d", "1"}, {"1", "a", "0"}};
  for (const auto& c : cases) {
    const std::string dir = root.Path() + "/view" + c.view;
    ProgramResult r = RunProgram({HAL_VOLUME_SIM, "--mode", "3d", "--seconds", "0.45", "--grid", "40", "--view",
                                  c.view, "--pseudo", "0.6,0.6", "--png", dir},
                                 "", {}, true);
    ASSERT_EQ(r.status, 0) << r.out;
    // A failed assert makes Python exit with a nonzero status and puts its message in r.out. The
    // check for a black view is needed because two black pictures would also be equal. Colour is
    // found by comparing red with blue, which are the same in each pixel of a grey picture.
    r = RunProgram({"/usr/bin/python3", "-c",
                    "from PIL import Image\n"
                    "import numpy as np, sys\n"
                    "d, port, coloured = sys.argv[1], sys.argv[2], sys.argv[3] == '1'\n"
                    "v = np.asarray(Image.open(d + '/vol000_view.png').convert('RGB')).astype(int)\n"
                    "p = np.asarray(Image.open(d + '/vol000_' + port + '.png').convert('RGB')).astype(int)\n"
                    "assert v.shape == p.shape == (240, 320, 3), (v.shape, p.shape)\n"
                    "assert (v == p).all(), 'the view is not its port'\n"
                    "assert v.max() > 0, 'a black view'\n"
                    "assert ((v[..., 0] != v[..., 2]).any()) == coloured, 'colour'\n",
                    dir, c.port, c.coloured},
                   "", {}, true);
    EXPECT_EQ(r.status, 0) << c.view << ": " << r.out;
  }
}

// Status 2 sets a refused command line apart from a run that began and failed with another status.
TEST(VolumeSim, BadArgumentsAreRefusedWithUsage) {
  const ProgramResult r = RunProgram({HAL_VOLUME_SIM, "--mode", "5d", "--png", "/tmp"}, "", {}, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("usage: volume_sim"), std::string::npos);
}

}  // namespace
