// What the door finds out about where it runs: the multitasker it shares the PC with, and
// whether the caller's terminal speaks RIPscrip.
#pragma once

namespace vek {

void DetectMultitasker();
void DesqviewProbe();
// Asks the caller's terminal for its RIPscrip version; true when it answers as one.
bool DetectRip();
void ReportMultitasker();

}  // namespace vek
