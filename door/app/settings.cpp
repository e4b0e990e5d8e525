#include "door/app/settings.h"

#include <string>
#include <string_view>

#include "machine/call_record.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/directory.h"
#include "runtime/program.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

PerRun<ProgramSettingsRecord> settings;

constexpr std::string_view kSettingsFileName = "VEKBBS.DAT";
constexpr std::string_view kSettingsSearchName = "vekbbs.dat";
constexpr std::string_view kSettingsMissing = "VEKBBS.DAT not Found";

}  // namespace

ProgramSettingsRecord& ProgramSettings = *settings;

void ReadProgramSettings() {
  if (!FileExists(kSettingsSearchName)) {
    CrtWriteLine(kSettingsMissing);
    CallEnds(std::string(kSetUpErrorEnding) + std::string(kSettingsMissing));
    Halt(0);
  }
  TextFile file;
  file.Assign(kSettingsFileName);
  file.Reset();
  ReadSettingsFile(file, ProgramSettings);
  file.Close();
}

}  // namespace vek
