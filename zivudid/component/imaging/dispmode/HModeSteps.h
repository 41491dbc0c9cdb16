#pragma once
// Steps that several display states run the same way: layout keys and
// windows, the front-end parameter path, the scan mode, the hand-back of the
// trackball and the reset of a time-line cine.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "zivudid/framework/arch/HUICenter.h"

class HDispModeContext;
class HObject;
class HDispModeRes;
struct HDispModeInfo;
struct HDispFormatInfo;
class HModeCinePartition;
class HModeImage;
class HModeTwinImage;

namespace ModeSteps {
constexpr int32_t kPwImage = 3813, kCwImage = 3814;
constexpr int32_t kScanB = 0, kScanM = 1, kScanCw = 4, kScanPw = 5, kScanMB = 9;
// One operation on each image, in order.
void ForEach(std::initializer_list<HModeImage*> images, void (HModeImage::*op)());
// A layout value (16-bit, as the layout file keeps them).
int32_t LayoutKey(const char* name);
// The height of the window named by the prefix over the single-B window's,
// in single precision; 0 while the single-B height is not known.
float HeightRatio(const char* prefix);
// The same of the widths.
float WidthRatio(const char* prefix);
// The image takes the window of "<prefix>StartX/StartY/Width/Height".
void PlaceWindow(HModeImage* image, const char* prefix);
// The window of "<start>StartX/StartY" with the size of "<size>Width/Height":
// the images of a several-B display share one size.
void PlaceSized(HModeImage* image, const std::string& start, const std::string& size);
// The two-B record: the left and right images, the marks' images, the two
// ECG strips (none: 0); the left side watches both pictures' colour.
void FillTwoBLayout(HDispFormatInfo& layout, const HModeImage* left, const HModeImage* right,
                    const HModeImage* leftEcg, const HModeImage* rightEcg);
// The layout keys of one format: the picture's window, the strip's and the
// ECG strip's ("<prefix>StartX" ...).
struct HModeWindows {
  const char* picture;
  const char* strip;
  const char* ecg;
};
// The context's mode description cleared and started for the mode.
HDispModeInfo& BeginModeInfo(HDispModeContext& c, int32_t modeId);
// Front-end holders and post-processing changes stop (0) or flow (1).
void HoldFrontEndPath(HDispModeContext& c, intptr_t open);
// The path opens and what was held back is sent again (the post-processing
// values too unless told not to).
void OpenFrontEndPath(HDispModeContext& c, bool flushPost = true);
// The path opened, then the backed-up B, ECG and anatomical M records back
// on their images (each when backed up), the B back end refreshed always.
void RestoreBEcgAM(HDispModeContext& c, HModeImage* b, HModeImage* ecg, HModeImage* am);
void SetScanMode(HDispModeContext& c, int32_t mode);
// The image the slot shows (when it takes front-end values; a twin's own
// image) becomes a receiver of the channel.
void RouteImage(int32_t channel, const HModeImage* image);
// A channel's receivers: the image shown (as RouteImage) and the partition
// recording it (none: the image alone).
void Route(int32_t channel, const HModeImage* image, const HModeCinePartition* part);
// A mail delivered once the mode change is over (by the chief controller).
void QueueMail(int32_t receiver, int32_t mail, uint16_t param, intptr_t data);
// Greys (or frees) the function items of the imaging root's list that the
// mode's object asks for by its code (DispModeIds::ModeItemList).
void SetListedItemsGreyed(HObject& asker, int32_t code, bool greyed);
// The current mark gives up the trackball once the change is over.
void QueueMarkRelease();
// A loaded file's trace, recorded beside the pictures given: linked with
// them, and shown while ECG is on (a file without records shows an empty
// band). The display was entered before the file's frames came, with the
// links of the display it was opened from, which may tie the trace to
// another image (a spectrum, say) and leave it hidden.
void ShowStoredTrace(HDispModeContext& c, HModeImage* ecg, std::initializer_list<HModeImage*> pictures);
// A twin picture taken down: off the screen, its views dropped, gone.
void DropTwin(HDispModeContext& c, std::unique_ptr<HModeTwinImage>& twin);
// Back to an empty live partition, out of every link group.
void ResetPartition(HDispModeRes& r, HModeCinePartition* part);
bool HoldsData(const HModeCinePartition* part);
// A file opened over a display of fewer pictures brings the frames of its
// picture of area k after the display it is shown in was entered, into
// partition k of the B and ECG memories: split as the dual (area 1) or
// quad (areas 2, 3) displays split them, when they have no partition k, so
// that it is there to take them (else that picture has no cine).
void HoldPartitionsFor(HDispModeContext& c, int32_t area);
// A frozen picture's trigger channel from the trace frozen beside it: 1 when
// the trace holds data acquired with ECG on under a trigger mode, else 0 (a
// trace alone triggered no frame).
int32_t FrozenTriggerChannel(const HModeCinePartition* ecg);
// A live picture's trigger channel from the trace scanning beside it: 1
// while ECG is on under a trigger mode, else 0.
int32_t LiveTriggerChannel(const HModeImage* ecg);
// The ECG strip back to one partition: while the memory is split, every
// ECG image is hidden and detached and the mode's ECG image takes its part.
void ResetEcgCine(HDispModeContext& c, HModeImage* ecg, int32_t index);
// The image's partition leaves the link table.
void UnlinkImage(HDispModeRes& r, HModeImage* image);
// The control drives the linked player when the main partition has
// partners with players, else the image's own player (or none).
void ConnectPlayer(HDispModeContext& c, HModeImage* main, bool ownPlayer);
// The review starts on the main images; an ECG strip with data shows its frame.
void StartReview(HDispModeContext& c, HModeImage* const* images, int32_t count, HModeImage* ecg, bool play);
void StopReview(HDispModeContext& c, HModeImage* const* images, int32_t count);
// The mode keys into a time-line display from another display: live, the
// display with the strip running; frozen, its frozen review when the strip's
// cine holds data, else nothing.
void MKeyToMB(HDispModeContext& c);
void PwKeyToPwB(HDispModeContext& c);
void CwKeyToCwB(HDispModeContext& c);
// The front end's colour-mode record (four words).
void ReadColourRecord(HDispModeContext& c, int32_t (&record)[4]);
void WriteColourRecord(HDispModeContext& c, int32_t (&record)[4]);
// The record read, changed by the display's rule and written back.
template <class Rule>
void FollowColourRecord(HDispModeContext& c, Rule rule) {
  int32_t record[4] = {};
  ReadColourRecord(c, record);
  rule(record);
  WriteColourRecord(c, record);
}
}  // namespace ModeSteps
