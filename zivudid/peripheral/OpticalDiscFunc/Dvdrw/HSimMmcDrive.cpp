/*
 * Simulates an MMC writer in software: the blocks of its disc are the bytes of a host image file,
 * 2048 to a block, while profile, flags and tracks live in a text file beside it. Once
 * InstallTransport has put the drive behind the command layer, a command passes from SimExecute to
 * Execute, which deals with sense data and busy retries, and on to Run, which decodes the opcode.
 * Fail stores the sense that a following REQUEST SENSE collects. Execute, Load and the fault
 * setters take one recursive lock; helpers such as Run and SaveState take none and count on it
 * being held.
 */
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The state files a program killed while saving left beside the image
// ("<image>.state.<pid>.part" of a process that is gone) are removed; a
// running program's own is its to finish.
void RemoveStaleStateParts(const std::string& image) {
  namespace fs = std::filesystem;
  const fs::path path(image);
  const std::string prefix = path.filename().string() + ".state.";
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The 5 is the length of ".part". Asking for more than prefix plus 5 characters leaves at
    // least one for the process number: "disc.iso.state.412.part" is 15 + 3 + 5 long and yields
    // "412".
    if (name.size() <= prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 5, 5, ".part") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    // Nine digits fit a 32-bit integer, so neither the conversion nor the cast to pid_t can
    // overflow.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 delivers nothing and just asks whether the process exists. ESRCH alone counts as
    // gone; EPERM would mean a live process of another user, whose file must stay.
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) fs::remove(it->path(), ec);
  }
}

constexpr uint32_t kCdBlocks = 359847;     // an 80-minute CD
constexpr uint32_t kDvdBlocks = 2295104;   // a single-layer DVD
constexpr uint32_t kFirstGap = 11400;      // lead-out, lead-in and pre-gap after the first session
constexpr uint32_t kLaterGap = 6900;       // after every later one
constexpr int kBusyResends = 10;

// Whether an injected fault over blocks from..from+blocks-1 touches a
// command's blocks; a negative start injects nothing.
bool Overlaps(int64_t from, uint32_t blocks, uint32_t lba, uint32_t count) {
  // Two half-open ranges meet when each starts before the other ends: a fault at 100 over 4 blocks
  // touches a one-block command at 103 but not one at 104. The sums are made in 64 bits, so they
  // do not wrap near the top of the 32-bit range.
  return from >= 0 && from < static_cast<int64_t>(lba) + count && static_cast<int64_t>(lba) < from + blocks;
}

// Plain "DVD-RW" gives the sequential profile, written at its next free block; "DVD-RW-RO" gives
// the one RandomWrite accepts, which takes writes at any block within capacity once formatted.
const struct {
  const char* name;
  uint16_t profile;
} kProfileNames[] = {{"CD-ROM", PROFILE_CD_ROM},       {"CD-R", PROFILE_CD_R},
                     {"CD-RW", PROFILE_CD_RW},         {"DVD-ROM", PROFILE_DVD_ROM},
                     {"DVD-R", PROFILE_DVD_R},         {"DVD-RAM", PROFILE_DVD_RAM},
                     {"DVD-RW", PROFILE_DVD_RW_SEQ},   {"DVD-RW-RO", PROFILE_DVD_RW_RO},
                     {"DVD+RW", PROFILE_DVD_PLUS_RW},  {"DVD+R", PROFILE_DVD_PLUS_R}};

bool IsCd(uint16_t p) { return p == PROFILE_CD_ROM || p == PROFILE_CD_R || p == PROFILE_CD_RW; }

// Minutes, seconds and frames at 75 frames a second, shifted by the 150 frames that put block 0 at
// 00:02:00. The 359847 blocks of a CD become 359997, which is 79:59:72.
void PutMsf(uint8_t* p, uint32_t lba) {
  const uint32_t v = lba + 150;
  p[0] = static_cast<uint8_t>(v / 4500);
  p[1] = static_cast<uint8_t>(v / 75 % 60);
  p[2] = static_cast<uint8_t>(v % 75);
}

int SimRescan() { return 1; }
int SimAttach(uint32_t) { return 1; }
// The adapter and its one target are reported with or without a disc, since an empty drive is
// still a drive.
int SimAdapters(int* count) {
  if (count) *count = 1;
  return 1;
}
int SimTargets(int, int* count) {
  if (count) *count = 1;
  return 1;
}
int SimExecute(uint32_t packed, const uint8_t* cdb, int cdbLength, int dataIn, uint8_t* buffer, int length,
               int* transferred) {
  if (packed != 0) {  // only target 0 of adapter 0 answers
    if (transferred) *transferred = 0;
    if (cdb[0] == 0x12 && buffer && length > 0) {  // nothing there: an INQUIRY sees no device type 5
      std::memset(buffer, 0, static_cast<size_t>(length));
      // Peripheral qualifier 3 with device type 0x1F, the SCSI way to say that no device can be at
      // this address. The real drive's sense data and command log are not touched.
      buffer[0] = 0x7F;
      if (transferred) *transferred = length;
      return 1;
    }
    return 0;
  }
  return HSimMmcDrive::Instance().Execute(cdb, cdbLength, dataIn, buffer, length, transferred);
}
int SimLastError() { return HSimMmcDrive::Instance().LastError(); }

}  // namespace

// The match is exact, case included. PROFILE_NONE for an unknown name makes Load refuse an image
// that has no state file yet.
uint16_t SimProfileFromName(const std::string& name) {
  for (const auto& p : kProfileNames)
    if (name == p.name) return p.profile;
  return PROFILE_NONE;
}

// The object is never deleted, so no destructor saves the disc at exit; its state reaches the file
// through Unload and the commands that call SaveState.
HSimMmcDrive& HSimMmcDrive::Instance() {
  static HSimMmcDrive* drive = new HSimMmcDrive();
  return *drive;
}

// The functions must stand in the order of ScsiTransport's members. SimAttach serves for detach as
// well, because neither has anything to hold or release.
void HSimMmcDrive::InstallTransport() {
  setScsiTransport(ScsiTransport{SimRescan, SimAttach, SimAttach, SimAdapters, SimTargets, SimExecute, SimLastError});
  setDriveStatusSource([](uint32_t packed) { return packed == 0 ? Instance().DriveStatus() : DRIVE_STATUS_NO_INFO; });
  resetScsiReadMethod();
}

// A readable state file decides the profile and blankProfile is then ignored; it counts just for
// an image without a state file, which becomes a blank disc. Faults and format polls left from the
// previous disc are cleared.
bool HSimMmcDrive::Load(const std::string& hostImage, uint16_t blankProfile) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // This has to come before m_image changes, because it saves the old disc's state under the old
  // name.
  Unload();
  m_image = hostImage;
  m_busy = m_notReady = 0;
  m_formatPolls = 0;  // a disc put in is not formatting
  m_writeFailLba = m_readFailLba = -1;
  m_blockLength = 2048;
  m_removed = false;
  m_fd = ::open(hostImage.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  RemoveStaleStateParts(hostImage);
  if (m_fd < 0) {
    m_image.clear();
    return false;
  }
  if (!LoadState()) {
    // LoadState fails alike for a missing file and an unreadable one; opening the file again tells
    // the two apart.
    std::ifstream probe(m_image + ".state");
    if (probe.good() || blankProfile == PROFILE_NONE) {  // a state we cannot read: never overwrite it
      ::close(m_fd);
      m_fd = -1;
      m_image.clear();
      return false;
    }
    m_profile = blankProfile;
    // The profile and descriptor must be set by now: BlankMedium picks the first track by profile
    // and truncates the image. An image that had contents but no state file is therefore emptied.
    BlankMedium();
    if (!SaveState()) return false;
  }
  return true;
}

// Also called by Load with the lock already held, which the recursive mutex allows. The state is
// saved before m_image is cleared, since SaveState refuses an empty name.
void HSimMmcDrive::Unload() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_fd >= 0) {
    SaveState();
    ::close(m_fd);
  }
  m_fd = -1;
  m_profile = PROFILE_NONE;
  m_tracks.clear();
  m_image.clear();
}

// An ejected disc keeps its descriptor and tracks; m_removed merely hides it, so a later load
// command brings the same medium back.
bool HSimMmcDrive::HasMedium() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_fd >= 0 && !m_removed;
}

// Counts tries, not commands. Execute makes up to 11 tries per command, so 3 is absorbed by one
// command, while 11 makes that command fail without reaching Run.
void HSimMmcDrive::InjectBusy(int32_t commands) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_busy = commands;
}
// A negative opcode matches whichever command gets as far as this test in Run; otherwise the count
// falls just for the given opcode.
void HSimMmcDrive::InjectNotReady(int32_t commands, int32_t opcode, uint8_t asc, uint8_t ascq, bool accepting) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_notReady = commands;
  m_notReadyOpcode = opcode;
  m_notReadyAsc = asc;
  m_notReadyAscq = ascq;
  m_notReadyAccepting = accepting;
}
// The fault stays armed after it strikes, until another call replaces it or Load clears it; a
// negative lba switches it off.
void HSimMmcDrive::InjectWriteFailure(int64_t lba, uint32_t blocks) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_writeFailLba = lba;
  m_writeFailBlocks = blocks;
}
void HSimMmcDrive::InjectReadFailure(int64_t lba, uint32_t blocks) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_readFailLba = lba;
  m_readFailBlocks = blocks;
}
// READ CAPACITY reports this length, and with a value other than 2048 both ReadBlocks and
// WriteBlocks refuse. Load puts 2048 back.
void HSimMmcDrive::SetReportedBlockLength(uint32_t length) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_blockLength = length;
}
// Removal is tested first because an ejected disc still has its descriptor open.
int32_t HSimMmcDrive::DriveStatus() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_removed) return DRIVE_STATUS_TRAY_OPEN;
  return m_fd >= 0 ? DRIVE_STATUS_DISC_OK : DRIVE_STATUS_NO_DISC;
}

void HSimMmcDrive::SetRemoved(bool removed) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_removed = removed;
}
// A lone track stays even when empty, because LoadState rejects a sequential medium without
// tracks. Clearing the flag does not bring a dropped track back.
void HSimMmcDrive::SetFinalised(bool finalised) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_finalised = finalised;
  // A closed disc ends with its last recorded session: the empty track that
  // stood open behind it goes.
  if (finalised && m_tracks.size() > 1 && !m_tracks.back().closed && m_tracks.back().nwa == m_tracks.back().start)
    m_tracks.pop_back();
  SaveState();
}
void HSimMmcDrive::SetFormatDuration(int32_t polls) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_formatDuration = polls;
}
// Swapping hands the log over and empties it under one lock. It holds one entry per accepted
// command, failed ones included, however often it was resent; REQUEST SENSE is not logged.
std::vector<std::vector<uint8_t>> HSimMmcDrive::TakeCommandLog() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::vector<std::vector<uint8_t>> out;
  out.swap(m_log);
  return out;
}
uint16_t HSimMmcDrive::Profile() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_profile;
}
std::vector<HSimMmcDrive::Track> HSimMmcDrive::Tracks() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_tracks;
}

// Covers the erasable CD-RW and sequential DVD-RW too: what it really tells is that the medium is
// recorded track by track at the next writable block. A loaded medium of these profiles has at
// least one track, which the uses of m_tracks.back() depend on.
bool HSimMmcDrive::WriteOnce() const {
  return m_profile == PROFILE_CD_R || m_profile == PROFILE_CD_RW || m_profile == PROFILE_DVD_R ||
         m_profile == PROFILE_DVD_RW_SEQ || m_profile == PROFILE_DVD_PLUS_R;
}
// These media have no entries in m_tracks; their extent comes from the image's length, and
// WriteBlocks refuses them until they are formatted.
bool HSimMmcDrive::RandomWrite() const {
  return m_profile == PROFILE_DVD_PLUS_RW || m_profile == PROFILE_DVD_RAM || m_profile == PROFILE_DVD_RW_RO;
}
bool HSimMmcDrive::Erasable() const {
  return m_profile == PROFILE_CD_RW || m_profile == PROFILE_DVD_RW_SEQ || m_profile == PROFILE_DVD_RW_RO ||
         m_profile == PROFILE_DVD_PLUS_RW || m_profile == PROFILE_DVD_RAM;
}
// A capacity line in the state file overrides the standard size; 0 means there was none.
uint32_t HSimMmcDrive::Capacity() const {
  if (m_capacity != 0) return m_capacity;
  return IsCd(m_profile) ? kCdBlocks : kDvdBlocks;
}

// One past the last recorded block, 0 for an empty disc. Without tracks the image's length tells
// it: a single block written at 1000 on an empty disc gives 1001, the hole before it included.
uint32_t HSimMmcDrive::RecordedEnd() const {
  if (RandomWrite() || m_profile == PROFILE_CD_ROM || m_profile == PROFILE_DVD_ROM) {
    // Moving the file offset does no harm, because blocks go through pread and pwrite, which do
    // not use it.
    off_t size = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_END) : 0;
    return static_cast<uint32_t>(std::min<off_t>(size / 2048, Capacity()));
  }
  uint32_t end = 0;
  for (const Track& t : m_tracks) end = std::max(end, t.closed ? t.start + t.size : t.nwa);
  return end;
}

void HSimMmcDrive::BlankMedium() {
  m_tracks.clear();
  m_finalised = false;
  // DVD-RAM comes formatted; the other random-write media need a FORMAT UNIT before they accept a
  // write.
  m_formatted = m_profile == PROFILE_DVD_RAM;
  m_formatPolls = 0;
  std::memset(m_page5, 0, sizeof(m_page5));
  m_page5[0] = 0x05;
  m_page5[1] = 50;
  m_page5[3] = 0xC4;  // multisession, track mode 4
  m_page5[4] = 8;
  // The values are session, start, size, next writable block and closed. An open track whose next
  // writable block equals its start is what the other methods take for an empty one.
  if (WriteOnce()) m_tracks.push_back(Track{1, 0, 0, 0, false});
  if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) m_error = true;
  // The truncation itself is a change the next SYNCHRONIZE CACHE has to flush.
  m_unsynced = true;
}

// Supplies READ DISC INFORMATION. lastState is 0 for an empty last session, 1 for an incomplete
// and 3 for a complete one; discStatus is 0 for blank, 1 for appendable and 2 for complete.
// Sequential media must have a track here, as the last one is read unchecked.
void HSimMmcDrive::SessionCounts(uint32_t& sessions, uint32_t& firstTrack, uint32_t& lastTrack, int& lastState,
                                 int& discStatus) const {
  if (!WriteOnce()) {
    const bool data = RecordedEnd() > 0;
    sessions = 1;
    firstTrack = lastTrack = 1;
    lastState = data || m_profile == PROFILE_CD_ROM || m_profile == PROFILE_DVD_ROM ? 3 : 0;
    discStatus = lastState == 3 ? 2 : 0;
    // A formatted DVD+RW reports its session complete even before the first write, so an empty one
    // gives 3 and 0.
    if (m_profile == PROFILE_DVD_PLUS_RW && m_formatted) {
      lastState = 3;
      discStatus = data ? 2 : 0;
    }
    return;
  }
  sessions = m_tracks.empty() ? 0 : m_tracks.back().session;
  firstTrack = lastTrack = static_cast<uint32_t>(m_tracks.size());
  // Tracks stand in session order, so the first match opens the last session: with sessions 1, 1,
  // 2 the first and last track are both 3.
  for (size_t i = 0; i < m_tracks.size(); ++i)
    if (m_tracks[i].session == sessions) {
      firstTrack = static_cast<uint32_t>(i + 1);
      break;
    }
  const Track& last = m_tracks.back();
  bool openData = !last.closed && last.nwa > last.start;
  // Closing a session either finalises the disc or starts a track of the next session, so a closed
  // track in the last session of an unfinalised disc means that session is still open.
  bool closedInOpen = false;
  for (const Track& t : m_tracks)
    if (t.session == sessions && t.closed) closedInOpen = true;
  if (m_finalised) {
    lastState = 3;
    discStatus = 2;
  } else if (openData || closedInOpen) {
    lastState = 1;
    discStatus = 1;
  } else {
    lastState = 0;
    // After session 1 is closed for appending, the empty track of session 2 gives state 0 but disc
    // status 1; a fresh disc gives 0 and 0.
    discStatus = sessions > 1 ? 1 : 0;
  }
}

// Writes the lines LoadState parses, so the two must change together. Of the write parameters page
// just the two multisession bits are kept; injected faults and a running format are not stored.
std::string HSimMmcDrive::StateText() const {
  std::ostringstream out;
  out << "sim-mmc-medium 1\n"
      << "profile " << m_profile << "\n"
      << "finalised " << (m_finalised ? 1 : 0) << "\n"
      << "formatted " << (m_formatted ? 1 : 0) << "\n"
      << "multisession " << ((m_page5[3] >> 6) & 3) << "\n";
  if (m_capacity != 0) out << "capacity " << m_capacity << "\n";
  for (const Track& t : m_tracks)
    out << "track " << t.session << ' ' << t.start << ' ' << t.size << ' ' << t.nwa << ' ' << (t.closed ? 1 : 0)
        << "\n";
  return out.str();
}

bool HSimMmcDrive::SaveState() {
  if (m_image.empty()) return false;
  const std::string text = StateText();
  // A state file that already says so is left as it is: every start
  // probes the drive and closes it again, and replacing the file with the
  // same lines cost a rename on the way to the first live picture.
  {
    std::ifstream in(m_image + ".state", std::ios::binary);
    if (in.good()) {
      const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (held == text) return true;
    }
  }
  // A name of this process's own, so that two programs starting on one
  // drive tree never write into each other's temporary file.
  std::string temp = m_image + ".state." + std::to_string(::getpid()) + ".part";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << text;
    if (!out.good()) return false;
  }
  // The rename swaps the new file in as one step instead of rewriting the state file in place.
  return std::rename(temp.c_str(), (m_image + ".state").c_str()) == 0;
}

// On false some members may already be overwritten, so the caller must not use them; Load then
// either makes a blank disc or drops the image. Lines with unknown words are skipped.
bool HSimMmcDrive::LoadState() {
  std::ifstream in(m_image + ".state");
  if (!in.good()) return false;
  std::string line, word;
  if (!std::getline(in, line) || line != "sim-mmc-medium 1") return false;
  m_tracks.clear();
  m_profile = PROFILE_NONE;
  m_capacity = 0;
  int multisession = 3;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> word;
    if (word == "profile") s >> m_profile;
    else if (word == "finalised") s >> m_finalised;
    else if (word == "formatted") s >> m_formatted;
    else if (word == "multisession") s >> multisession;
    // A smaller medium than the standard one (blocks of 2048 bytes).
    else if (word == "capacity") s >> m_capacity;
    else if (word == "track") {
      Track t;
      int closed = 0;
      s >> t.session >> t.start >> t.size >> t.nwa >> closed;
      t.closed = closed != 0;
      // A track line with a missing or malformed field makes the whole state unreadable, rather
      // than leaving a disc with wrong track positions.
      if (!s) return false;
      m_tracks.push_back(t);
    }
  }
  if (m_profile == PROFILE_NONE) return false;
  // Sequential media need a last track to write to, close and report on.
  if (WriteOnce() && m_tracks.empty()) return false;
  std::memset(m_page5, 0, sizeof(m_page5));
  m_page5[0] = 0x05;
  m_page5[1] = 50;
  // Multisession 3 gives 0xC4, the same byte BlankMedium sets; 0 gives 0x04, with which closing a
  // session finalises the disc.
  m_page5[3] = static_cast<uint8_t>((multisession & 3) << 6 | 4);
  m_page5[4] = 8;
  return true;
}

int HSimMmcDrive::LastError() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_error ? 1 : 0;
}

// Builds fixed-format sense data: the key in byte 2, ten further bytes announced in byte 7, the
// codes in 12 and 13. It returns Check so that callers can return its result directly; m_error is
// set later by Execute from that answer.
HSimMmcDrive::Answer HSimMmcDrive::Fail(uint8_t key, uint8_t asc, uint8_t ascq) {
  std::memset(m_sense, 0, sizeof(m_sense));
  m_sense[0] = 0x70;
  m_sense[2] = key;
  m_sense[7] = 10;
  m_sense[12] = asc;
  m_sense[13] = ascq;
  return Answer::Check;
}

// The direction argument is ignored, because the opcode already tells Run which way the data go.
int HSimMmcDrive::Execute(const uint8_t* cdb, int cdbLength, int, uint8_t* buffer, int length, int* transferred) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  int dummy = 0;
  if (!transferred) transferred = &dummy;
  *transferred = 0;
  if (!cdb || cdbLength < 6 || length < 0) {
    m_error = true;
    return 0;
  }
  // Handled ahead of the log and the busy loop, so fetching sense uses up no injected busy answer.
  // Reading clears it: a second request gets zeros.
  if (cdb[0] == 0x03) {  // REQUEST SENSE hands over the saved sense
    const int n = std::min<int>(length, static_cast<int>(sizeof(m_sense)));
    if (buffer && n > 0) std::memcpy(buffer, m_sense, static_cast<size_t>(n));
    std::memset(m_sense, 0, sizeof(m_sense));
    m_error = false;
    return 1;
  }
  m_log.emplace_back(cdb, cdb + cdbLength);
  // The transport resends a command the drive answers busy, ten times.
  for (int send = 0; send <= kBusyResends; ++send) {
    if (m_busy > 0) {
      --m_busy;
      continue;
    }
    // Cleared per command, so sense found afterwards belongs to this command and not to an earlier
    // one.
    std::memset(m_sense, 0, sizeof(m_sense));
    Answer a = Run(cdb, cdbLength, buffer, length, transferred);
    m_error = a != Answer::Good;
    // Cases in Run that set no count are taken to have moved the whole buffer: READ CAPACITY with
    // an 8-byte buffer reports 8.
    if (a == Answer::Good && *transferred == 0) *transferred = length;
    return a == Answer::Good ? 1 : 0;
  }
  // Every try was answered busy, so the command never ran and the older sense data stay.
  m_error = true;
  return 0;
}

// A page left empty tells MODE SENSE that the code is not supported. Byte 1 counts what follows
// the two-byte header: 38 of 40, 10 of 12.
void HSimMmcDrive::ModePage(int code, std::vector<uint8_t>& page) {
  page.clear();
  if (code == 0x05) {
    page.assign(m_page5, m_page5 + sizeof(m_page5));
  } else if (code == 0x2A) {
    page.assign(40, 0);
    page[0] = 0x2A;
    page[1] = 38;
    PutBE16(page.data() + 30, 1);       // one write speed descriptor
    PutBE16(page.data() + 34, 7056);    // 40x CD
  } else if (code == 0x01 || code == 0x08) {
    page.assign(12, 0);
    page[0] = static_cast<uint8_t>(code);
    page[1] = 10;
  }
}

// The order of the tests ahead of the switch matters: INQUIRY, START STOP UNIT and the tray lock
// answer without a disc, then come missing medium, injected not-ready and running format, and the
// remaining commands last.
HSimMmcDrive::Answer HSimMmcDrive::Run(const uint8_t* cdb, int cdbLength, uint8_t* buffer, int length,
                                       int* transferred) {
  const uint8_t op = cdb[0];
  if (op == 0x12) {  // INQUIRY answers with or without a disc
    // The revision text ends at byte 35, so a shorter buffer would be overrun.
    if (!buffer || length < 36) return Fail(5, 0x24, 0);
    std::memset(buffer, 0, static_cast<size_t>(length));
    buffer[0] = 5;
    buffer[2] = 5;
    buffer[4] = 91;
    std::memcpy(buffer + 8, "HALCYRA ", 8);
    std::memcpy(buffer + 16, "SIMULATED WRITER", 16);
    std::memcpy(buffer + 32, "1.00", 4);
    return Answer::Good;
  }
  if (op == 0x1B) {  // START STOP UNIT: load, eject or spin
    const int v = cdb[4] & 3;
    if (v == 2) {
      if (m_prevent) return Fail(5, 0x53, 0x02);
      m_removed = true;
    } else if (v == 3) {
      m_removed = m_fd < 0;
    }
    return Answer::Good;
  }
  if (op == 0x1E) {
    // The lock holds until another such command lifts it, and eject is refused meanwhile.
    // SetRemoved does not ask for it.
    m_prevent = (cdb[4] & 1) != 0;
    return Answer::Good;
  }
  // Code 3A/02 tells of an open tray, 3A/00 of a closed drive without a disc.
  if (m_fd < 0 || m_removed) return Fail(2, 0x3A, m_removed ? 0x02 : 0x00);
  if (m_notReady > 0 && (m_notReadyOpcode < 0 || m_notReadyOpcode == op)) {
    --m_notReady;
    // In accepting mode the command is still carried out: it can answer Good while this not-ready
    // sense waits for REQUEST SENSE.
    Fail(2, m_notReadyAsc, m_notReadyAscq);
    if (!m_notReadyAccepting) return Answer::Check;
  }
  // Progress is counted in TEST UNIT READY polls, not time: with 3, three polls fail and the
  // fourth succeeds. Other commands reaching this point fail without shortening the wait.
  if (m_formatPolls > 0) {
    if (op == 0x00) --m_formatPolls;
    return Fail(2, 0x04, 0x04);
  }
  switch (op) {
    case 0x00:
      return Answer::Good;
    case 0x46: {  // GET CONFIGURATION: the feature header
      if (!buffer || length < 8) return Fail(5, 0x24, 0);
      std::memset(buffer, 0, static_cast<size_t>(length));
      // The length leaves out its own four bytes, so 4 means the header ends here and no feature
      // follows.
      PutBE32(buffer, 4);
      PutBE16(buffer + 6, m_profile);
      return Answer::Good;
    }
    case 0x25: {  // READ CAPACITY
      if (!buffer || length < 8) return Fail(5, 0x24, 0);
      const uint32_t end = RecordedEnd();
      // The answer is the last block's address, not a count: 1000 recorded blocks give 999. The
      // test for 0 keeps an empty disc from wrapping to 0xFFFFFFFF.
      PutBE32(buffer, end ? end - 1 : 0);
      PutBE32(buffer + 4, m_blockLength);
      return Answer::Good;
    }
    case 0x51: {  // READ DISC INFORMATION
      if (!buffer || length < 32) return Fail(5, 0x24, 0);
      std::memset(buffer, 0, static_cast<size_t>(length));
      uint32_t sessions, first, last;
      int state, status;
      SessionCounts(sessions, first, last, state, status);
      PutBE16(buffer, 30);
      // Bit 4 is erasable, bits 2 and 3 the last session's state, bits 0 and 1 the disc status. A
      // CD-RW with data in an open session gives 0x10 | 1 << 2 | 1, or 0x15.
      buffer[2] = static_cast<uint8_t>((Erasable() ? 0x10 : 0) | state << 2 | status);
      buffer[3] = 1;
      buffer[4] = static_cast<uint8_t>(sessions);
      buffer[5] = static_cast<uint8_t>(first);
      buffer[6] = static_cast<uint8_t>(last);
      buffer[7] = static_cast<uint8_t>(m_profile == PROFILE_DVD_PLUS_RW ? (m_formatted ? 3 : 0) : 0);
      buffer[9] = static_cast<uint8_t>(sessions >> 8);
      buffer[10] = static_cast<uint8_t>(first >> 8);
      buffer[11] = static_cast<uint8_t>(last >> 8);
      if (IsCd(m_profile)) PutMsf(buffer + 21, Capacity());
      return Answer::Good;
    }
    case 0x52: {  // READ TRACK INFORMATION by track number
      if (!buffer || length < 36) return Fail(5, 0x24, 0);
      std::memset(buffer, 0, static_cast<size_t>(length));
      const uint32_t number = GetBE16(cdb + 4);
      Track t;
      bool open = false;
      if (!WriteOnce()) {
        if (number != 1) return Fail(5, 0x24, 0);
        // Media without a track list appear as one closed track over the whole capacity.
        t = Track{1, 0, Capacity(), 0, true};
      } else {
        if (number < 1 || number > m_tracks.size()) return Fail(5, 0x24, 0);
        t = m_tracks[number - 1];
        // On a finalised disc an unclosed track takes no more data, so it is not reported as
        // writable.
        open = !t.closed && !m_finalised;
      }
      PutBE16(buffer, 46);
      buffer[2] = static_cast<uint8_t>(number);
      buffer[3] = static_cast<uint8_t>(t.session);
      buffer[5] = 4;
      buffer[6] = static_cast<uint8_t>((open && t.nwa == t.start ? 0x40 : 0) | 1);
      PutBE32(buffer + 8, t.start);
      if (open) {
        // Bit 0 says the next writable address is valid, bit 1 the last recorded one. A track from
        // 0 written up to block 499 has 500 as next address, 499 as last and flags 0x03.
        buffer[7] = 0x01;
        PutBE32(buffer + 12, t.nwa);
        // The comparison keeps the unsigned subtraction from wrapping when a track stands at or
        // beyond the end.
        PutBE32(buffer + 16, Capacity() > t.nwa ? Capacity() - t.nwa : 0);
        PutBE32(buffer + 24, Capacity() > t.start ? Capacity() - t.start : 0);
        if (t.nwa > t.start) {
          buffer[7] |= 0x02;
          PutBE32(buffer + 28, t.nwa - 1);
        }
      } else if (RandomWrite()) {
        buffer[7] = 0x01;
        PutBE32(buffer + 16, Capacity());
        PutBE32(buffer + 24, Capacity());
      } else {
        buffer[7] = t.size ? 0x02 : 0;
        PutBE32(buffer + 24, t.size);
        if (t.size) PutBE32(buffer + 28, t.start + t.size - 1);
      }
      buffer[32] = static_cast<uint8_t>(number >> 8);
      buffer[33] = static_cast<uint8_t>(t.session >> 8);
      return Answer::Good;
    }
    case 0x23: {  // READ FORMAT CAPACITIES
      if (!buffer || length < 12) return Fail(5, 0x24, 0);
      std::memset(buffer, 0, static_cast<size_t>(length));
      std::vector<std::pair<uint32_t, uint8_t>> formattable;
      if (m_profile == PROFILE_DVD_PLUS_RW) formattable.push_back({Capacity(), 0x26});
      if (m_profile == PROFILE_DVD_RW_SEQ || m_profile == PROFILE_DVD_RW_RO) {
        formattable.push_back({Capacity(), 0x10});
        formattable.push_back({Capacity(), 0x13});
        formattable.push_back({Capacity(), 0x15});
      }
      if (m_profile == PROFILE_DVD_RAM) formattable.push_back({Capacity(), 0x00});
      if (m_profile == PROFILE_CD_RW) formattable.push_back({Capacity(), 0x10});
      size_t room = static_cast<size_t>(length - 12) / 8;
      if (formattable.size() > room) formattable.resize(room);
      // Eight bytes for the current-capacity descriptor and eight per format: a CD-RW with its one
      // format gives 16.
      buffer[3] = static_cast<uint8_t>(8 * (1 + formattable.size()));
      PutBE32(buffer + 4, Capacity());
      buffer[8] = static_cast<uint8_t>(RandomWrite() ? (m_formatted ? 2 : 1) : 3);
      // The type was put in byte 8 first because this write covers the same four bytes: type in
      // the top one, block length 2048 in the other three.
      PutBE32(buffer + 8, static_cast<uint32_t>(buffer[8]) << 24 | 2048);
      for (size_t i = 0; i < formattable.size(); ++i) {
        uint8_t* d = buffer + 12 + 8 * i;
        PutBE32(d, formattable[i].first);
        PutBE32(d + 4, 2048);
        // The format type fills the upper six bits, so 0x26 becomes 0x98; FORMAT UNIT shifts it
        // back.
        d[4] = static_cast<uint8_t>(formattable[i].second << 2);
      }
      return Answer::Good;
    }
    case 0x04: {  // FORMAT UNIT with a 12-byte list
      if (!Erasable()) return Fail(5, 0x30, 0x06);
      if (!buffer || length < 12) return Fail(5, 0x26, 0);
      const int type = buffer[8] >> 2;
      // These two types turn a sequential DVD-RW into a random-write one. The profile must change
      // before BlankMedium, which then makes no track, and m_formatted must be set after it,
      // because BlankMedium clears it.
      if (m_profile == PROFILE_DVD_RW_SEQ && (type == 0x13 || type == 0x15)) {
        m_profile = PROFILE_DVD_RW_RO;
        BlankMedium();
      }
      m_formatted = true;
      m_formatPolls = m_formatDuration;
      SaveState();
      return Answer::Good;
    }
    case 0xA1: {  // BLANK
      // The blanking type in the command is not looked at: the whole image is emptied and the
      // track list starts afresh.
      if (!Erasable() || RandomWrite()) return Fail(5, 0x30, 0x05);
      BlankMedium();
      SaveState();
      return Answer::Good;
    }
    case 0x28: {  // READ(10)
      const uint32_t lba = GetBE32(cdb + 2);
      return ReadBlocks(lba, GetBE16(cdb + 7), buffer, length, transferred);
    }
    case 0xBE: {  // READ CD, user data only
      const uint32_t lba = GetBE32(cdb + 2);
      const uint32_t count = static_cast<uint32_t>(cdb[6]) << 16 | static_cast<uint32_t>(cdb[7]) << 8 | cdb[8];
      return ReadBlocks(lba, count, buffer, length, transferred);
    }
    case 0x2A: {  // WRITE(10)
      const uint32_t lba = GetBE32(cdb + 2);
      return WriteBlocks(lba, GetBE16(cdb + 7), buffer, length);
    }
    case 0x35:  // SYNCHRONIZE CACHE
      // Only blocks written since the last one need the medium's flush.
      if ((m_unsynced && ::fdatasync(m_fd) != 0) || !SaveState()) return Fail(3, 0x0C, 0);
      // Reached when both the flush and the state file succeeded; after a failure the mark stays
      // and the next synchronize flushes again.
      m_unsynced = false;
      return Answer::Good;
    case 0x5B:  // CLOSE TRACK/SESSION
      return CloseTrackSession(cdb[2] & 7);
    case 0x5A: {  // MODE SENSE(10)
      std::vector<uint8_t> page;
      ModePage(cdb[2] & 0x3F, page);
      if (page.empty()) return Fail(5, 0x24, 0);
      const uint32_t full = 8 + static_cast<uint32_t>(page.size());
      std::vector<uint8_t> data(full, 0);
      // The length field does not count its own two bytes: a 12-byte page makes 20 bytes in all
      // and a field of 18.
      PutBE16(data.data(), static_cast<uint16_t>(full - 2));
      std::memcpy(data.data() + 8, page.data(), page.size());
      // A short buffer gets the front part, while the header still states the full length, so a
      // caller can learn the size first and ask again.
      const uint32_t n = std::min<uint32_t>(full, static_cast<uint32_t>(std::max(length, 0)));
      if (buffer) std::memcpy(buffer, data.data(), n);
      *transferred = static_cast<int>(n);
      return Answer::Good;
    }
    case 0x55: {  // MODE SELECT(10): only the write parameters page is kept
      if (!buffer || length < 10) return Fail(5, 0x1A, 0);
      // Bytes 6 and 7 hold the length of the block descriptors, which stand between the 8-byte
      // header and the page. Other pages are accepted and dropped.
      const uint32_t pageAt = 8u + GetBE16(buffer + 6);
      if (pageAt + 2 <= static_cast<uint32_t>(length) && (buffer[pageAt] & 0x3F) == 0x05) {
        const uint32_t n = std::min<uint32_t>(sizeof(m_page5), static_cast<uint32_t>(length) - pageAt);
        std::memcpy(m_page5, buffer + pageAt, n);
      }
      return Answer::Good;
    }
    case 0xAC: {  // GET PERFORMANCE, write speed
      const uint32_t want = GetBE16(cdb + 8);
      std::vector<uint8_t> data(8 + 16, 0);
      PutBE32(data.data(), 4 + 16);
      PutBE32(data.data() + 8 + 4, Capacity() - 1);
      PutBE32(data.data() + 8 + 8, 11080);
      PutBE32(data.data() + 8 + 12, IsCd(m_profile) ? 7056 : 11080);
      const uint32_t n = std::min<uint32_t>(want ? 8 + 16 * want : 8, static_cast<uint32_t>(std::max(length, 0)));
      if (buffer) std::memcpy(buffer, data.data(), std::min<size_t>(n, data.size()));
      *transferred = static_cast<int>(n);
      return Answer::Good;
    }
    case 0xBB:  // SET CD SPEED
    case 0x54:  // SEND OPC INFORMATION
      return Answer::Good;
    default:
      return Fail(5, 0x20, 0);
  }
}

HSimMmcDrive::Answer HSimMmcDrive::ReadBlocks(uint32_t lba, uint32_t count, uint8_t* buffer, int length,
                                              int* transferred) {
  if (m_blockLength != 2048) return Fail(5, 0x64, 0);
  // READ CD counts have 24 bits, so the byte count needs 64: 0xFFFFFF blocks are about 34 GB. A
  // larger buffer is fine here, whereas WriteBlocks wants the exact length.
  if (!buffer || static_cast<uint64_t>(count) * 2048 > static_cast<uint64_t>(length)) return Fail(5, 0x24, 0);
  if (static_cast<uint64_t>(lba) + count > Capacity()) return Fail(5, 0x21, 0);
  if (WriteOnce()) {
    // Blocks of the open track beyond what was written, and the gaps
    // between sessions, cannot be read.
    bool ok = false;
    for (const Track& t : m_tracks) {
      const uint32_t end = t.closed ? t.start + t.size : t.nwa;
      // One track must hold the whole range: tracks over 0 to 99 and 100 to 199 do not serve a
      // read of 90 to 109.
      if (lba >= t.start && static_cast<uint64_t>(lba) + count <= end) ok = true;
    }
    if (!ok) return Fail(5, 0x21, 0);
  }
  if (Overlaps(m_readFailLba, m_readFailBlocks, lba, count)) return Fail(3, 0x11, 0x00);
  const size_t bytes = static_cast<size_t>(count) * 2048;
  // The image may end before the range does, on a random-write disc for one; blocks pread does not
  // reach then read as zeros.
  std::memset(buffer, 0, bytes);
  ssize_t got = ::pread(m_fd, buffer, bytes, static_cast<off_t>(lba) * 2048);
  if (got < 0) return Fail(3, 0x11, 0);
  *transferred = static_cast<int>(bytes);
  return Answer::Good;
}

HSimMmcDrive::Answer HSimMmcDrive::WriteBlocks(uint32_t lba, uint32_t count, const uint8_t* buffer, int length) {
  if (m_profile == PROFILE_CD_ROM || m_profile == PROFILE_DVD_ROM) return Fail(5, 0x27, 0);
  if (m_blockLength != 2048) return Fail(5, 0x64, 0);
  if (!buffer || static_cast<uint64_t>(count) * 2048 != static_cast<uint64_t>(length)) return Fail(5, 0x24, 0);
  if (static_cast<uint64_t>(lba) + count > Capacity()) return Fail(5, 0x21, 0);
  if (RandomWrite() && !m_formatted) return Fail(2, 0x30, 0x10);
  Track* open = nullptr;
  if (WriteOnce()) {
    if (m_finalised || m_tracks.empty() || m_tracks.back().closed) return Fail(5, 0x21, 0x02);
    open = &m_tracks.back();
    // Sequential media take a write just at the next free block; skipping ahead and rewriting are
    // both refused.
    if (lba != open->nwa) return Fail(5, 0x21, 0x02);
  }
  // The fault strikes before a byte is written and the next writable block stays put, so the same
  // write can be tried again.
  if (Overlaps(m_writeFailLba, m_writeFailBlocks, lba, count)) return Fail(3, 0x0C, 0x00);
  const size_t bytes = static_cast<size_t>(count) * 2048;
  // Set ahead of the write, since a write that fails halfway may still have changed the image.
  m_unsynced = true;
  if (::pwrite(m_fd, buffer, bytes, static_cast<off_t>(lba) * 2048) != static_cast<ssize_t>(bytes))
    return Fail(3, 0x0C, 0x00);
  // Advances after a complete write. The new position is not saved here; it reaches the state file
  // with the next synchronize, close or unload.
  if (open) open->nwa = lba + count;
  return Answer::Good;
}

// Function 1 closes the track and keeps the session open; 2, 3, 5 and 6 all close the session in
// the same way.
HSimMmcDrive::Answer HSimMmcDrive::CloseTrackSession(int function) {
  if (!WriteOnce()) return Answer::Good;  // rewritable media: closing only ends a background format
  if (m_finalised) return Fail(5, 0x2C, 0);
  Track& last = m_tracks.back();
  if (function == 1) {
    if (last.closed || last.nwa == last.start) return Answer::Good;  // nothing recorded: stays open
    last.closed = true;
    last.size = last.nwa - last.start;
    // The next track follows without a gap in the same session: a track from 0 with 500 blocks
    // closes at size 500 and the new one starts at 500.
    m_tracks.push_back(Track{last.session, last.start + last.size, 0, last.start + last.size, false});
    SaveState();
    return Answer::Good;
  }
  if (function == 2 || function == 3 || function == 5 || function == 6) {
    // Closes the open session: its empty invisible track goes, and unless
    // the write parameters ask for another session the disc is finalised.
    const uint32_t session = last.session;
    if (!last.closed) {
      if (last.nwa > last.start) {
        last.closed = true;
        last.size = last.nwa - last.start;
      } else {
        m_tracks.pop_back();
      }
    }
    bool any = false;
    uint32_t end = 0;
    for (const Track& t : m_tracks)
      if (t.session == session) {
        any = true;
        end = std::max(end, t.start + t.size);
      }
    if (!any) {  // an empty session cannot be closed
      m_tracks.push_back(Track{session, end, 0, end, false});
      if (m_tracks.back().start == 0 && m_tracks.size() > 1) {
        const Track& prev = m_tracks[m_tracks.size() - 2];
        m_tracks.back().start = m_tracks.back().nwa = prev.start + prev.size + (IsCd(m_profile) ? kLaterGap : 0);
      }
      return Fail(5, 0x2C, 0);
    }
    // The value comes from the write parameters page, so a MODE SELECT before the close decides
    // whether the disc stays appendable.
    const bool multi = ((m_page5[3] >> 6) & 3) == 3;
    if (!multi) {
      m_finalised = true;
    } else {
      uint32_t gap = 0;
      // If session 1 ends at block 1000, the next starts at 12400 on a CD but right at 1000 on a
      // DVD, which gets no gap.
      if (IsCd(m_profile)) gap = session == 1 ? kFirstGap : kLaterGap;
      const uint32_t next = end + gap;
      // With no room for another session the disc is finalised, although the parameters asked for
      // more.
      if (next >= Capacity()) m_finalised = true;
      else m_tracks.push_back(Track{session + 1, next, 0, next, false});
    }
    SaveState();
    return Answer::Good;
  }
  return Fail(5, 0x24, 0);
}
