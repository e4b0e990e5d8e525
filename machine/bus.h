// The machine's side of the I/O bus: which device answers each port. The interrupt
// controllers sit at 20h/21h and A0h/A1h; the serial cards where their jumpers put them.
#pragma once

#include "machine/serial_hardware.h"

namespace vek {

// Places the four cards, eight registers each; where two overlap, the addresses are the
// conflict's (kSerialConflict).
void BusPlaceSerialCards(const SerialJumpers& jumpers);

}  // namespace vek
