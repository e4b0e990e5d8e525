// What a DOS file error means, in a few words, for a program that tells the sysop why one of
// its files could not be read or written.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

std::string FileErrorReason(uint16_t error);

}  // namespace vek
