#include "machine/call_record.h"

#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<CallRecord> call_record;
}

CallRecord& Call = *call_record;

}  // namespace vek
