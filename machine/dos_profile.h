// Which DOS, and which multitasker around it, the machine answers as. By default a plain
// DOS 6.22 with no DESQview and no Windows; tests choose others.
#pragma once

#include <cstdint>

namespace vek {

struct DosProfile {
  uint8_t MajorVersion = 6;  // interrupt 21h, AH = 30h
  uint8_t MinorVersion = 22;
  bool TrueVersionKnown = true;  // interrupt 21h, AX = 3306h exists from DOS 5 on
  uint8_t TrueMajorVersion = 6;
  uint8_t TrueMinorVersion = 22;
  uint16_t DesqviewVersion = 0;  // 0: no DESQview
  uint8_t WindowsMode = 0;       // AL of interrupt 2Fh, AX = 1600h; 0: no Windows
};

extern DosProfile& Dos;

}  // namespace vek
