// The commands of vekads, each given the command line and the node's settings; each gives
// the exit code.
#pragma once

#include "common/settings_file.h"
#include "vekads/options.h"

namespace vek {

int RunList(const VekadsOptions& options, const ProgramSettingsRecord& settings);
int RunSearch(const VekadsOptions& options, const ProgramSettingsRecord& settings);
int RunShow(const VekadsOptions& options, const ProgramSettingsRecord& settings);
int RunDelete(const VekadsOptions& options, const ProgramSettingsRecord& settings);
int RunExport(const VekadsOptions& options, const ProgramSettingsRecord& settings);

}  // namespace vek
