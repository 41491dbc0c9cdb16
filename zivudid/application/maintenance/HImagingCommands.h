#pragma once
// The debug shell's commands for the imaging side: the power test against
// the current scan mode, the debug-information switch, the register and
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

// The switches the imaging engine does not offer here and the commands
// that no longer act: fixed answers.
class HFixedAnswerCommand : public HShellCommand {
 public:
  explicit HFixedAnswerCommand(const char* answer) : m_answer(answer) {}
  std::string Execute() override { return m_answer; }

 private:
  const char* m_answer;
};
class HTestModeCommand : public HShellCommand {
 public:
  explicit HTestModeCommand(const std::string& arguments);
  std::string Execute() override { return m_valid ? "OK." : "Invalid parameters."; }

 private:
  bool m_valid = false;
};
// datagather {-on | -off}: the frame-read and time-line threads keep their
// raw data for the gathering tools.
class HDataGatherCommand : public HShellCommand {
 public:
  explicit HDataGatherCommand(const std::string& arguments);
  std::string Execute() override;

 private:
  int32_t m_switch = -1;  // 1 on, 0 off, -1 invalid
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
