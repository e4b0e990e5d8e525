// Which video adapter the emulated PC has: what the video BIOS and the equipment list tell a
// program that asks. A VGA with colour unless a test fits another.
#pragma once

#include <cstdint>

namespace vek {

enum class VideoAdapterKind : uint8_t {
  Monochrome,     // MDA: no EGA BIOS, 80 x 25 monochrome in the equipment list, 14-line cell
  Cga,            // no EGA BIOS, 80 x 25 colour in the equipment list, 8-line cell
  EgaMonochrome,  // EGA BIOS on a monochrome display, 14-line font
  EgaColor,       // EGA BIOS on a colour display, 14-line font
  Vga,            // EGA-compatible BIOS, colour, 16-line font
};

struct VideoAdapter {
  VideoAdapterKind Kind = VideoAdapterKind::Vga;
};

extern VideoAdapter& Adapter;

}  // namespace vek
