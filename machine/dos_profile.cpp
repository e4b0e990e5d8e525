#include "machine/dos_profile.h"

#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<DosProfile> profile;
}

DosProfile& Dos = *profile;

}  // namespace vek
