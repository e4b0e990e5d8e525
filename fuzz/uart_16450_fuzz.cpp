// The UART model under any register traffic while its line does anything: each command byte
// reads or writes a register (low three bits), lets time pass, or changes the far end; a write
// or a far-end change takes the next byte as its value. Whatever happens, the interrupt pin
// must agree with the interrupt identification register.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "machine/uart_16450.h"
#include "tests/support/fake_wire.h"

namespace {

void CheckInterruptPin(vek::Uart16450& uart) {
  const bool pin = uart.InterruptOutput();
  const uint8_t mcr = uart.Read(vek::Uart16450::kModemControl);
  const uint8_t iir = uart.Read(vek::Uart16450::kInterruptId);
  const bool pending = (iir & 0x01) == 0;
  if (pin != ((mcr & vek::Uart16450::kOut2) != 0 && pending)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The UART asks the machine's clock how long a refused byte has waited.
  vek::StartRun();
  vek::TestHost host;
  vek::FakeWire wire;
  vek::Uart16450 uart;
  uart.Connect(&wire);
  for (size_t i = 0; i < size; ++i) {
    const uint8_t command = data[i];
    const auto offset = static_cast<uint8_t>(command & 0x07);
    const uint8_t value = i + 1 < size ? data[i + 1] : 0;
    switch ((command >> 3) & 0x07) {
      case 0:
      case 1:
        uart.Read(offset);
        break;
      case 2:
      case 3:
        uart.Write(offset, value);
        ++i;
        break;
      case 4:
        uart.PassTime();
        break;
      case 5:  // the far end sends a byte
        wire.Type(std::string_view(reinterpret_cast<const char*>(&value), 1));
        ++i;
        break;
      case 6:  // the far end's lines and how much it takes
        wire.CarrierOn = (value & 0x01) != 0;
        wire.CtsOn = (value & 0x02) != 0;
        wire.Room = (value & 0x04) != 0 ? vek::FakeWire::kUnlimited : value >> 4;
        if (wire.Sent.size() > 4096) wire.Sent.clear();
        ++i;
        break;
      default:  // unplugged and plugged in again
        uart.Connect((command & 0x01) != 0 ? nullptr : &wire);
        break;
    }
    CheckInterruptPin(uart);
  }
  return 0;
}
