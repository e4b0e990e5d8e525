// The register block handed to Intr(), with the byte halves of AX..DX.
#pragma once

#include <cstdint>

namespace vek {

struct Registers {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, SI = 0, DI = 0, BP = 0, DS = 0, ES = 0, Flags = 0;

  static constexpr uint16_t kCarryFlag = 0x0001;
  static constexpr uint16_t kZeroFlag = 0x0040;

  uint8_t AL() const { return Low(AX); }
  uint8_t AH() const { return High(AX); }
  uint8_t BL() const { return Low(BX); }
  uint8_t BH() const { return High(BX); }
  uint8_t CL() const { return Low(CX); }
  uint8_t CH() const { return High(CX); }
  uint8_t DL() const { return Low(DX); }
  uint8_t DH() const { return High(DX); }
  void SetAL(uint8_t v) { SetLow(AX, v); }
  void SetAH(uint8_t v) { SetHigh(AX, v); }
  void SetBL(uint8_t v) { SetLow(BX, v); }
  void SetBH(uint8_t v) { SetHigh(BX, v); }
  void SetCL(uint8_t v) { SetLow(CX, v); }
  void SetCH(uint8_t v) { SetHigh(CX, v); }
  void SetDL(uint8_t v) { SetLow(DX, v); }
  void SetDH(uint8_t v) { SetHigh(DX, v); }

  static uint16_t Pair(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
  }

 private:
  static uint8_t Low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
  static uint8_t High(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  static void SetLow(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }
  static void SetHigh(uint16_t& r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
  }
};

}  // namespace vek
