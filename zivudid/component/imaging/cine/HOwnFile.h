#pragma once
// The system's own image (".SFR") and cine (".MFR") files. Front to back:
// the 136-byte identity header, two 64-bit little-endian offsets (where the
// cine container starts, where the application data starts), reserved room
// up to 1024, the frame region, the cine container group (tag 1) and the
// application data groups. Element tags and lengths are big-endian; the
// numbers inside the application groups are 32-bit little-endian. A file is
// built under the name "TmpImage.bin" in its folder and renamed onto its
// own name only when it is whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HImgDef {
struct VolumeInfo;
}

class HDataSet;
class HFile;
struct HUsRegion;

class HGroupElement;
class HFile;

struct HOwnFilePatient {
  std::string patientId;
  std::string studyId;
  std::string firstName;
  std::string lastName;
  std::string middleName;
  std::string accession;
  int32_t sex = -1;  // as the patient record holds it; -1 none
};

struct HOwnFileDate {
  int32_t year = -1;
  int32_t month = -1;
  int32_t day = -1;
  int32_t hour = -1;
  int32_t minute = -1;
  int32_t second = -1;
};

struct HOwnFilePwMapEntry {
  int32_t item = 0;
  int32_t parameter = 0;
  std::string name;  // at most 255 bytes on file
};

// The measurement result window of a cine and its PW parameters.
struct HOwnFileResultWindow {
  int32_t layout[5] = {};
  int32_t setting = 0;
  int32_t flag = 0;
  int32_t pwValues[6] = {};
  std::vector<HOwnFilePwMapEntry> map;
};

// The cover picture: a 24-bit copy of the saved screen area, rows top
// first without gaps, each pixel the three colour bytes of a screen pixel
// in the screen's byte order (its fourth byte dropped).
struct HOwnFileCover {
  static constexpr int32_t kMaxSide = 4096;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3
  // From 32-bit screen pixels (0x00RRGGBB, as they lie in memory).
  static HOwnFileCover FromScreen(const uint32_t* pixels, int32_t width, int32_t height);
};

struct HOwnFileAppData {
  HOwnFilePatient patient;
  // The groups the annotations give (body marks, comments), written as
  // they are behind the others.
  std::vector<std::shared_ptr<HGroupElement>> annotations;
  HOwnFileDate date;
  bool hasCover = false;
  HOwnFileCover cover;
  bool hasResultWindow = false;  // multi-frame files only
  HOwnFileResultWindow resultWindow;
};

// What a reader takes from a file.
struct HOwnFileInfo {
  std::string kind;
  std::string frameWord;
  std::string product;
  uint64_t dataStart = 0;
  uint64_t appStart = 0;
  bool hasPatient = false;
  HOwnFilePatient patient;
  bool hasDate = false;
  HOwnFileDate date;
  bool hasCover = false;
  HOwnFileCover cover;
  bool hasResultWindow = false;
  HOwnFileResultWindow resultWindow;
};

// One channel's frames (1-based positions first..last) in a frame file.
struct HOwnFileSection {
  int32_t channel = 0;
  int32_t first = 1;
  int32_t last = 1;
};

namespace HOwnFile {
constexpr int32_t kHeaderBytes = 136;
constexpr int64_t kOffsetsAt = 136;
constexpr int64_t kFrameRegionAt = 1024;
constexpr char kFrameFileName[] = "TmpImage.bin";
constexpr char kMultiFrameKind[] = "MFR";
constexpr char kSingleFrameKind[] = "SFR";
constexpr char kFrozenCineWord[] = "MFrame";
constexpr char kSingleFrameWord[] = "SFrame";
constexpr char kLiveCineWord[] = "Live Cine File";
constexpr char kProduct[] = "T7";
// Longest PW parameter map a file may claim.
constexpr int32_t kMaxPwMapEntries = 4096;

// "<folder>\TmpImage.bin".
std::string FrameFilePath(const std::string& folder);
// The frame file of a frozen B/colour cine: reserved room, then frames
// first..last (1-based positions of the channel's frozen range).
// The frame file of frozen B/colour cines: reserved room, then the
// sections' frames back to back.
bool WriteFrameSections(const std::string& framePath, const std::vector<HOwnFileSection>& sections,
                        int32_t* error = nullptr);
// error (when given) takes the file layer's code of a failed write; a
// file that could not be finished is deleted.
bool WriteFrameFile(const std::string& framePath, int32_t channel, int32_t first, int32_t last,
                    int32_t* error = nullptr);
// Header, both offsets and the container into an existing frame file.
bool WriteContainer(const std::string& framePath, const char* kind, const char* frameWord, HGroupElement& container,
                    int32_t* error = nullptr);
// Largest frame a reader takes from a file.
constexpr int64_t kMaxFrameBytes = 64 << 20;
// Frame index (0-based over every saved frame, in the order the parts were
// saved) of a file that holds totalFrames frames of one size. False when
// the frame region does not divide into that many frames of some bytes.
bool ReadFrame(const std::string& path, const HOwnFileInfo& info, int64_t totalFrames, int64_t index,
               std::vector<uint8_t>& frame);
// Image areas a save keeps per kind.
constexpr int32_t kSavedAreas = 4;
// Save groups of a frame region the engine recorded, as its section table
// orders them.
constexpr int32_t kSavedBc = 0, kSavedEcg = 1, kSavedM = 2, kSavedPw = 3, kSavedCw = 4, kSavedVolume = 6;
// Every frame of one saved channel, oldest first: the section (group,
// area) of a region the engine recorded, or for B/colour the area's frames
// of a region written frame by frame. bcCounts are the B/colour parts'
// frame counts the container gives. False, frames empty, when the region
// does not hold them whole. volumes, when given, takes the section's volume
// table (each volume's first frame counted from the section's first): a
// table that does not lie in the region, or a volume outside the frames,
// fails the read.
bool ReadChannelFrames(const std::string& path, const HOwnFileInfo& info, int32_t group, int32_t area,
                       const std::array<int32_t, kSavedAreas>& bcCounts, std::vector<std::vector<uint8_t>>& frames,
                       std::vector<HImgDef::VolumeInfo>* volumes = nullptr);
// Appends the application data groups (patient, date, and for a cine the
// result window).
bool AppendApplicationData(const std::string& path, const HOwnFileAppData& data, int32_t* error = nullptr);
// Puts a finished frame file in the target's place: its bytes reach the
// disk first, then the rename, then the folder that holds the new name, so
// that after a crash or power cut the target is either as it was or whole.
// An existing target is replaced whole. error (when given) takes the file
// layer's code of a failure; the frame file then stays where it was.
bool PublishFrameFile(const std::string& framePath, const std::string& target, int32_t* error = nullptr);
// The whole save: frame file, container, application data, then the
// finished file published onto target.
bool Save(const std::string& folder, const std::string& target, bool multiFrame, int32_t channel, int32_t first,
          int32_t last, HGroupElement& container, const HOwnFileAppData& data);

// Deletes what saves cut short by a crash left in folder and the folders
// below it (at most depth levels down, never through a link): the engine's
// part files, frame files and page-count files. Only at start, before any
// save runs; the count of files deleted.
int32_t ClearStaleSaveFiles(const std::string& folder, int32_t depth = 4);

// Reads a whole file's bytes; false for anything not laid out as above.
bool Parse(const uint8_t* bytes, size_t size, HOwnFileInfo& info);
bool Load(const std::string& path, HOwnFileInfo& info);
// The groups behind the frames (from appStart to the end) as a data set over
// the open file; values longer than lazyBytes stay on file. False when they
// do not read.
bool ReadTailGroups(HFile& file, uint64_t appStart, int32_t lazyBytes, HDataSet& groups);
// The ultrasound regions a file keeps, into regions (at most capacity);
// their number, 0 when it keeps none or they do not read.
int32_t ReadUsRegions(const std::string& path, HUsRegion* regions, int32_t capacity);
}  // namespace HOwnFile
