#pragma once
// The debug shell's commands for the imaging side: the captures of the
// signal chain's stages, the power test against the current scan mode, the
// debug-information and sound-saving switches, the register and
// parameter dumps, the comparison of two probe-data folders, and the
// commands that are still listed but no longer act. Folders they write or
// compare are plain names inside the service folder.
#include <cstdint>
#include <string>

#include "zivudid/framework/commontool/ui/HShell.h"

// powertest {realtime | fda} {B | C | D}: the scan mode must suit the letter.
class HAPowerTestModeCommand : public HShellCommand {
 public:
  explicit HAPowerTestModeCommand(const std::string& arguments);
  std::string Execute() override;

 private:
  int32_t m_kind = 0, m_letter = 0;
};

// infoswitch {on | off}: the parameter display's debug lines.
class HSwitchDebugInfoCommand : public HShellCommand {
 public:
  explicit HSwitchDebugInfoCommand(std::string arguments) : m_arguments(std::move(arguments)) {}
  std::string Execute() override;

 private:
  std::string m_arguments;
};

// savefpga <outdir> and savepara <outdir>: a dump file in a folder of the
// service folder, made when missing.
class HSaveFpgaCommand : public HShellCommand {
 public:
  explicit HSaveFpgaCommand(const std::string& arguments);
  std::string Execute() override;

 private:
  std::string m_folder;
  bool m_given = false;
};
class HSaveParaCommand : public HShellCommand {
 public:
  explicit HSaveParaCommand(const std::string& arguments);
  std::string Execute() override;

 private:
  std::string m_folder;
  bool m_given = false;
};

// podcomp <dir1> <dir2>: every file of the first folder against the file of
// that name in the second, one line each.
class HPidCompareCommand : public HShellCommand {
 public:
  explicit HPidCompareCommand(const std::string& arguments);
  std::string Execute() override;
  // One comparison line for two files.
  static std::string CompareFiles(const std::string& first, const std::string& second);

 private:
  std::string m_first, m_second;
  std::string m_result = "Dir is empty.";
};

// The commands that no longer act: fixed answers.
class HFixedAnswerCommand : public HShellCommand {
 public:
  explicit HFixedAnswerCommand(const char* answer) : m_answer(answer) {}
  std::string Execute() override { return m_answer; }

 private:
  const char* m_answer;
};
class HScanCommand : public HFixedAnswerCommand {
 public:
  explicit HScanCommand(const std::string&) : HFixedAnswerCommand("Invalid parameters.") {}
};
class HSaveCineCommand : public HFixedAnswerCommand {
 public:
  explicit HSaveCineCommand(const std::string&)
      : HFixedAnswerCommand("sorry, do not support this command anymore :(") {}
};
class HCineTestCommand : public HFixedAnswerCommand {
 public:
  explicit HCineTestCommand(const std::string&) : HFixedAnswerCommand("invalid action") {}
};
class HDspPodDumpCommand : public HFixedAnswerCommand {
 public:
  explicit HDspPodDumpCommand(const std::string&) : HFixedAnswerCommand("Not Support Command.") {}
};
class HMemSimIOCommand : public HFixedAnswerCommand {
 public:
  explicit HMemSimIOCommand(const std::string&) : HFixedAnswerCommand("Command Can't be supported!\n") {}
};

// The captures of one stage of the signal chain: each runs the front end's
// capture to its file (seconds, on this thread) and answers.
class HCaptureCommand : public HShellCommand {
 public:
  using Capture = bool (*)();
  HCaptureCommand(Capture capture, const char* answer) : m_capture(capture), m_answer(answer) {}
  std::string Execute() override;

 private:
  Capture m_capture;
  const char* m_answer;
};
class HIQGatherCommand : public HCaptureCommand {
 public:
  explicit HIQGatherCommand(const std::string&);
};
class HRFGatherCommand : public HCaptureCommand {
 public:
  explicit HRFGatherCommand(const std::string&);
};
class HParaSaveCommand : public HCaptureCommand {
 public:
  explicit HParaSaveCommand(const std::string&);
};
class HGetAllParaForFPGACommand : public HCaptureCommand {
 public:
  explicit HGetAllParaForFPGACommand(const std::string&);
};
// dscgather: the scan converter's capture, which answers for itself.
class HDSCCommand : public HShellCommand {
 public:
  explicit HDSCCommand(const std::string&) {}
  std::string Execute() override;
};
// The captures that take two hexadecimal numbers, x and y (0 when missing).
class HSelectedCaptureCommand : public HShellCommand {
 public:
  using Capture = bool (*)(uint32_t, uint32_t);
  HSelectedCaptureCommand(const std::string& arguments, Capture capture, const char* answer, bool wholeX);
  std::string Execute() override;

 private:
  Capture m_capture;
  const char* m_answer;
  uint32_t m_x = 0, m_y = 0;
};
class HADGatherCommand : public HSelectedCaptureCommand {
 public:
  explicit HADGatherCommand(const std::string& arguments);
};
class HBFGatherCommand : public HSelectedCaptureCommand {
 public:
  explicit HBFGatherCommand(const std::string& arguments);
};
class HDeGatherCommand : public HSelectedCaptureCommand {
 public:
  explicit HDeGatherCommand(const std::string& arguments);
};
class HDsGatherCommand : public HSelectedCaptureCommand {
 public:
  explicit HDsGatherCommand(const std::string& arguments);
};

// The switches of "-on" or "-off", exactly as typed: 1, 0, or -1 for
// anything else.
int32_t ShellSwitch(const std::string& arguments);
class HTestModeCommand : public HShellCommand {
 public:
  explicit HTestModeCommand(const std::string& arguments) : m_switch(ShellSwitch(arguments)) {}
  std::string Execute() override;

 private:
  int32_t m_switch;
};
// savesound {-on | -off}: the back end keeps the Zivudid sound it plays.
class HSaveSoundCommand : public HShellCommand {
 public:
  explicit HSaveSoundCommand(const std::string& arguments) : m_switch(ShellSwitch(arguments)) {}
  std::string Execute() override;

 private:
  int32_t m_switch;
};
// datagather {-on | -off}: the frame-read and time-line threads keep their
// raw data for the gathering tools.
class HDataGatherCommand : public HShellCommand {
 public:
  explicit HDataGatherCommand(const std::string& arguments) : m_switch(ShellSwitch(arguments)) {}
  std::string Execute() override;

 private:
  int32_t m_switch;
};
// saveimgparam: the frame-read thread writes every mode's parameters.
class HSaveImgParamCommand : public HShellCommand {
 public:
  explicit HSaveImgParamCommand(const std::string&) {}
  std::string Execute() override;
};
class HProbeHotPlugCommand : public HShellCommand {
 public:
  explicit HProbeHotPlugCommand(const std::string& arguments) : m_enabled(!arguments.empty() && arguments[0] == '1') {}
  std::string Execute() override { return m_enabled ? "Enabled." : "Disabled."; }

 private:
  bool m_enabled;
};

// The folder of a typed name inside the service folder, its trailing
// separators dropped; empty for a name that is not plain.
std::string ServiceFolderPath(const std::string& word);
