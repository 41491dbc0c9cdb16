#pragma once
// An exam's saved files as DICOM instances: the patient, study and series
// attributes every instance of the exam carries, and one instance per file
// of a kind that has one: an own still image (".SFR") becomes an
// Ultrasound Image, a picture (".BMP", ".JPG") a Secondary Capture Image,
// an existing DICOM file goes as it is. Each instance is written as a Part
// 10 file for the storage jobs to send. Texts are kept as the program's
// code-page bytes; the character set attribute names them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/tasks/HFileProgressNotifyer.h"

struct HDicomWriteFailure;

class DcmDataset;
class DcmItem;
class DcmSequenceOfItems;

// What a send knows about the device, read once when the send is asked for
// so that a change of the settings during a send does not mix two sets.
struct HDicomDeviceInfo {
  std::string institution;
  std::string serialNumber;
  std::string manufacturer = "Varne";
  std::string modelName = "T7";
  std::string stationName;
  std::string department;
  std::string softwareVersion = "1.0";
  // The six switches of the settings the senders follow (the patient name,
  // ID, age and sex with a stored clip; the exam text; the hospital name)
  // at 0 to 3, 5 and 6; the fifth is not refreshed.
  std::array<bool, 7> flags{};
  // The second is the language code (13: simplified Chinese).
  std::array<int32_t, 4> numbers{0, 1, 0, 0};
  // The application kinds that get a structured report.
  std::vector<int32_t> reportKinds;
  int32_t Language() const { return numbers[1]; }
};

// The instance-independent part of an exam's objects.
struct HDicomExamContext {
  HPatientRecord record;
  // The exam's further attributes: what it took over from a worklist entry.
  HPatientInfoEx trees;
  HDicomDeviceInfo device;
  std::string studyUid;
  std::string seriesUid;
};

namespace HDicomExamAttributes {
// Family, given and middle name joined by '^', empty parts left out with
// their separator; at most 64 bytes.
std::string PersonName(const std::string& family, const std::string& given, const std::string& middle);
// "%.3d" of the value (0 below 1) and the unit's letter; false when the
// text would not fit in `capacity` characters.
bool FormatAgeString(int32_t value, int32_t unit, std::string& text, size_t capacity = 9);
// One decimal; empty for a negative value.
std::string FormatDecimalString(float value);
// A date as DICOM's YYYYMMDD and a time of day as HHMMSS; false (the text
// untouched) for a date or time that is not valid.
bool FormatDicomDate(HDate day, std::string& text);
bool FormatDicomTime(HTime at, std::string& text);
// The record's date-time (milliseconds of the program's clock) as DICOM
// date and time texts; false when the value is no valid date.
bool FormatDicomDateTime(int64_t ms, std::string& date, std::string& time);
// Institution texts lose their line breaks.
std::string StripLineBreaks(const std::string& text);
// The study and series UIDs of an exam: the stored series UID when there
// is one; otherwise made from the root and the exam's rows, so that every
// send of one exam names the same study and series.
void MakeExamUids(HDicomExamContext& context);

bool BuildPatientAttributes(DcmDataset& ds, const HDicomExamContext& context);
// A coded concept: value, scheme and meaning.
struct HDicomCode {
  const char* value = "";
  const char* scheme = "";
  const char* meaning = "";
};
// The code of a registration species (0 dog to 4 sheep); false for "Other"
// and for none.
bool SpeciesCode(int32_t species, HDicomCode& code);
// The animal's species as description and code; false when the record
// names none.
bool AddSpecies(DcmItem& ds, const HPatientBasicRecord& record);
// The animal's species, as description and code, and the attributes every
// animal patient carries (empty where the record has nothing).
void AddSpeciesAttributes(DcmItem& ds, const HPatientBasicRecord& record);
bool BuildStudyAttributes(DcmDataset& ds, const HDicomExamContext& context);
bool BuildSeriesAttributes(DcmDataset& ds, const HDicomExamContext& context);
// What the worklist entry asked of the exam: the recipients of its
// results as the Physicians of Record (only when the entry named them), its
// requested procedure's code as the one item of the Procedure Code
// Sequence, and the scheduled step's protocol code as the Performed
// Protocol Code Sequence (false without a scheduled step). A sequence
// without its code is left out: an empty one makes the object invalid.
void AddPhysiciansOfRecord(DcmItem& ds, const HPatientInfoEx& trees);
void AddProcedureCodeSequence(DcmItem& ds, const HPatientInfoEx& trees);
bool AddPerformedProtocolCodeSequence(DcmItem& ds, const HPatientInfoEx& trees);
// The item's text attribute set to the tree's text of the same tag below a
// node (the top level for none); empty when the tree has none.
void CopyTreeValue(DcmItem& item, uint16_t group, uint16_t element, const HPersistTree& tree,
                   HPersistTreeNode* under);
// What a worklist entry scheduled for the exam: its Request Attributes
// (requested procedure, scheduled step and protocol code) when both IDs
// are there, the referenced study, the birth time and the performed step.
void BuildWorklistAttributes(DcmItem& ds, const HDicomExamContext& context);
// A text of an exam tree below a node (the top level for none); empty when
// absent.
std::string TreeText(const HPersistTree& tree, int64_t tag, HPersistTreeNode* under);
// The reference a top-level node of the tree keeps (its referenced SOP
// class and instance UIDs) as the one item of a new sequence of the item;
// without both UIDs no item, and the sequence only when `always`. The item
// made, or none.
DcmItem* AddReferenceSequence(DcmItem& into, uint16_t group, uint16_t element, const HPersistTree& tree,
                              int64_t tag, bool always);
// One code item copied from a tree node; none when the node is missing or
// holds none of the four values.
void CopyCodeItem(const HPersistTree& tree, HPersistTreeNode* source, DcmSequenceOfItems* into);
// A new sequence on the item, and a new item in a sequence.
DcmSequenceOfItems* AddSequence(DcmItem& into, uint16_t group, uint16_t element);
DcmItem* AddItem(DcmSequenceOfItems* sequence);
}  // namespace HDicomExamAttributes

struct HDicomCineFrames;

// One exam file's instance.
struct HDicomInstanceRequest {
  std::string sourcePath;  // system path of the saved file
  int32_t fileType = 0;    // the archive's type code: 0 BMP, 1 SFR, 2 MFR, 14 JPG, 16/17 DICOM
  int32_t instanceNumber = 1;
  std::string sopInstanceUid;  // the one the archive gave the file; empty: a new one
  std::string targetPath;  // system path of the Part 10 file to write
  // A cine's frames as the program replayed them (not owned; type 2).
  const HDicomCineFrames* cine = nullptr;
  // When the archive says the file was saved (stored milliseconds); its
  // content, creation and capture dates. 0: not known, the time it is made.
  int64_t savedAt = 0;
};

// A cine file's frames as the program shows them when it replays the file:
// each a top-down RGB picture of the screen area the cine was saved from,
// and the rate the cine was recorded at.
struct HDicomCineFrames {
  int32_t rate = 0;  // frames per second
  int32_t width = 0;
  int32_t height = 0;
  // Where the pictures lie on the screen: the regions the file keeps are
  // in screen coordinates.
  int32_t originX = 0;
  int32_t originY = 0;
  std::vector<std::vector<uint8_t>> frames;
  // Taken from the live cine memory, not from a replay of the file.
  bool live = false;
};
// Replays a saved cine (system path) and takes its frames. Only the
// application can show a file, so it installs the replayer; it runs on the
// application thread. False when the file could not be shown; true with no
// frames when its picture has no save area (nothing to send).
using HDicomCineReplayer = bool (*)(const std::string& path, HDicomCineFrames& cine);

struct HUsRegion;
// A region as the DICOM side writes it: the record the image file and the
// screen keep, read field by field, so one type serves both.
using HDcmUSRegion = HUsRegion;

namespace HDicomExamObjects {
// The data set (taken over) as a Part 10 file at the system path.
bool WriteFile(DcmDataset* ds, const std::string& path);
void SetCineReplayer(HDicomCineReplayer replayer);
HDicomCineReplayer GetCineReplayer();
// The frames of a cine just saved, taken from the frozen cine memory over
// the file's save area without opening the file; false when the memory
// holds no cine to take. Installed by the application like the replayer.
void SetLiveCineCapture(HDicomCineReplayer capture);
HDicomCineReplayer GetLiveCineCapture();
// The multi-frame timing attributes of frames frames at rate frames per
// second; false (nothing written) for a rate or count below 1.
bool SetCineAttributes(DcmDataset& ds, int32_t frames, int32_t rate);
// Largest cine sent: its RGB frames stay below 4 GiB.
bool CineFitsLimit(int32_t frames, int32_t width, int32_t height);
// The Ultrasound Multi-frame instance of a replayed cine, written as the
// request's target, with the regions its file keeps in its pictures'
// coordinates.
bool WriteCineInstance(const HDicomExamContext& context, const HDicomInstanceRequest& request,
                       const HDicomCineFrames& cine, std::string& error, HDicomWriteFailure* failure = nullptr);
// The same instance in memory (the request's target is not used); null
// with the error's text when it cannot be made.
std::unique_ptr<DcmDataset> MakeCineInstance(const HDicomExamContext& context, const HDicomInstanceRequest& request,
                                             const HDicomCineFrames& cine, std::string& error);
// Whether the file type becomes an instance here.
bool HasInstanceKind(int32_t fileType);
// Pixels of a picture given as rows of 3 bytes blue-green-red (or 4 with a
// fourth byte dropped) as top-down red-green-blue rows without padding;
// false when the sizes do not agree.
bool ToRgb(const uint8_t* pixels, size_t bytes, int32_t width, int32_t height, int32_t bytesPerPixel,
           std::vector<uint8_t>& rgb);
// Builds the instance and writes it; error takes a short text for the task
// list when it fails, and failure (when given) the writer's reason when the
// file itself could not be written.
bool WriteInstance(const HDicomExamContext& context, const HDicomInstanceRequest& request, std::string& error,
                   HDicomWriteFailure* failure = nullptr);
// The same instance in memory, made by the installed factory's sender for
// the file's kind (a cine from the request's frames); null with the
// error's text ("not available" without a factory).
std::unique_ptr<DcmDataset> MakeInstance(const HDicomExamContext& context, const HDicomInstanceRequest& request,
                                         std::string& error);
// The one file sent the moment it was saved: an own still by the direct
// frame sender, a cine from the frozen cine memory (a replay's frames are
// refused). False, and no instance, for a kind no sender makes, a sender
// that cannot be made ("not available") or a refusal (error says why).
bool PrepareSingleImageNode(const HDicomExamContext& context, const HDicomInstanceRequest& request,
                            std::unique_ptr<DcmDataset>& node, std::string& error);
// Where a preparation hands each instance it made, in file order; false
// when it cannot take it, which fails that file.
using HDicomInstanceSink = std::function<bool(std::unique_ptr<DcmDataset>)>;
// The instances of a send's files, in order (MakeInstance each). A file of
// a kind no sender makes (a report, a measurement file) is skipped. After
// each file the callback, when given, is told how many of the files are
// handled, and may set its cancel flag; the files after are not made. 0
// when every file was handled; 1 when cancelled; 2 when a file could not
// be made (error says why, empty when its sender gave no text).
int32_t PrepareImageNodes(const HDicomExamContext& context, const std::vector<HDicomInstanceRequest>& files,
                          const HDicomInstanceSink& take, const HFileProgressNotifyer::Callback& progress,
                          std::string& error);
// The data set of an image: exam attributes, the image pixel module for
// width x height RGB (frames pictures back to back) and the SOP class given.
DcmDataset* MakeImageDataset(const HDicomExamContext& context, const char* sopClass, const HDicomInstanceRequest& request,
                             int32_t width, int32_t height, const std::vector<uint8_t>& rgb, int32_t frames = 1);
// What an image of width x height says of itself: its instance's UID (the
// archive's, else a new one), kind (an ultrasound image's original one, or
// a derived capture), number, creation time, and the pixel module of
// unpadded top-down RGB; an ultrasound image also flags its colour.
void FillUltrasoundImageAttributes(DcmItem& ds, const HDicomInstanceRequest& request, int32_t width, int32_t height,
                                   bool ultrasound);
// The frames (top-down RGB, back to back) as the item's pixel data; false,
// and nothing set, unless they are exactly width x height x 3 bytes each.
bool SetPixelDataFromImage(DcmItem& ds, const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                           int32_t frames = 1);
// The sequence of ultrasound regions of a picture of width x height taken
// from the screen at (originX, originY): each region in the picture's
// coordinates, cut to it; regions outside it are left out. The number of
// items put (no sequence for none).
int32_t PutUltrasoundRegions(DcmItem& ds, const HDcmUSRegion* regions, int32_t count, int32_t originX, int32_t originY,
                             int32_t width, int32_t height);
}  // namespace HDicomExamObjects
