#include "install/path_install.h"

#include <array>
#include <string>
#include <string_view>

#include "install/data_files.h"
#include "install/file_errors.h"
#include "install/local_console.h"
#include "install/text_window.h"
#include "machine/dos_files.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

PerRun<InstallSettingsState> install_settings;

// DOS ignores case, so this is the door's VEKBBS.DAT.
constexpr std::string_view kSettingsFileName = "vekBBS.dat";
constexpr std::string_view kSettingsShownName = "VEKBBS.DAT";
using dos_error::kFileNotFound;
constexpr uint16_t kUnreadableExitCode = 1;

struct PathQuestion {
  std::string_view Heading;
  std::string_view Prompt;
};

// By line of the settings file.
constexpr std::array<PathQuestion, kSettingsFileLines.size()> kPathQuestions = {{
    {"`$Current Path to Vek-BBS", "`0Enter New Path - With Trailing '\\' (ENTER = KEEP)"},
    {"`$Current Path and Filename of Logfile", "`0Enter New Log Filename and Path (ENTER = KEEP)"},
    {"`$Current Path and Filename of BBS ANSI File", "`0Enter New Path (ENTER = KEEP)"},
    {"`$Current Path and Filename of BBS ASCII File", "`0Enter New Path (ENTER = KEEP)"},
    {"`$Current Path and Filename of Last Advert ANSI File", "`0Enter New Path (ENTER = KEEP)"},
    {"`$Current Path and Filename of Last Advert ASCII File", "`0Enter New Path (ENTER = KEEP)"},
}};

constexpr uint8_t kWhite = 15;
constexpr uint8_t kBlue = 1;

// The new file takes the old one's place only when it is complete.
uint16_t WriteInstallSettings() {
  TextFile file;
  file.Assign(kSettingsFileName);
  if (const uint16_t error = file.TryRewriteReplacing(); error != 0) return error;
  WriteSettingsFile(file, InstallSettings.Values);  // six lines fit the file's buffer
  return file.TryClose();
}

}  // namespace

InstallSettingsState& InstallSettings = *install_settings;

void ReadInstallSettings() {
  TextFile file;
  file.Assign(kSettingsFileName);
  const uint16_t error = file.TryReset();
  if (error == kFileNotFound) {
    InstallSettings.FileMissing = true;
    return;
  }
  if (error != 0) {
    CrtWriteLine("Cannot read " + std::string(kSettingsShownName) + ": " + FileErrorReason(error));
    Halt(kUnreadableExitCode);
  }
  ReadSettingsFile(file, InstallSettings.Values);
  file.Close();
}

void InstallPaths() {
  OpenWindow(5, 12, 18, 56, WindowColor(kWhite, kBlue), WindowColor(kWhite, kBlue));
  ClrScr();
  for (size_t line = 0; line < kSettingsFileLines.size(); ++line) {
    String255& value = InstallSettings.Values.*kSettingsFileLines[line];
    ShowCodedLocal(kPathQuestions[line].Heading);
    ShowCodedLocal("`%" + value.str());
    ShowCodedLocal(kPathQuestions[line].Prompt);
    const String255 answer = ReadLocalLine();
    if (!answer.empty()) value = answer;
    CrtWriteLine();
  }
  // The answers stay the current values even when the file cannot be written, so that the
  // sysop can put the cause right and keep them with six Enters.
  if (const uint16_t error = WriteInstallSettings(); error != 0) {
    ShowNotWritten(kSettingsShownName, error);
  } else {
    InstallSettings.FileMissing = false;
    CreateMissingDataFiles(InstallSettings.Values);
  }
  CloseWindow();
}

}  // namespace vek
