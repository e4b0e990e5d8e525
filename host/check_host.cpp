/*
 * Builds a host from the options' drives and COM wires, reads the local clock, and answers what a
 * port is wired to. A wire offered through a handle joins the table of given ones and is marked,
 * so that CheckWire can name its origin.
 */
#include "host/check_host.h"

#include <ctime>

#include "host/handle_wire.h"
#include "host/wire_check.h"

namespace vek {

CheckHost::CheckHost(const HostOptions& options) : wires_(options.ComWires) {
  for (const auto& [letter, directory] : options.Drives) files_.MapDrive(letter, directory);
}

HostDateTime CheckHost::Now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  HostDateTime now;
  // tm counts years from 1900 and months from 0: 100 and 0 are January 2000.
  now.Year = static_cast<uint16_t>(local.tm_year + 1900);
  now.Month = static_cast<uint8_t>(local.tm_mon + 1);
  now.Day = static_cast<uint8_t>(local.tm_mday);
  now.DayOfWeek = static_cast<uint8_t>(local.tm_wday);
  now.Hour = static_cast<uint8_t>(local.tm_hour);
  now.Minute = static_cast<uint8_t>(local.tm_min);
  now.Second = static_cast<uint8_t>(local.tm_sec);
  return now;
}

void CheckHost::OfferHandle(int port, int32_t handle) {
  // A port that has a wire keeps it, so the first of two offers wins.
  if (port < 1 || port > 4 || wires_.contains(port)) return;
  wires_.emplace(port, WireForHandle(handle));
  offered_[port] = true;
}

bool CheckHost::CheckWire(int port, std::string& what) {
  const std::string com = "--com" + std::to_string(port);
  const auto given = wires_.find(port);
  const WireAddress wire = given != wires_.end() ? given->second : DefaultComWire(port);
  std::string problem;
  // The qualifier picks the free function; the bare name would find this member.
  if (!vek::CheckWire(wire, problem)) {
    what = wire.Text + ": " + problem;
    if (given == wires_.end()) what += ", or give " + com + "=WIRE";
    return false;
  }
  what = wire.Text;
  if (given == wires_.end()) what += ", with no " + com + " given";
  if (offered_.contains(port)) what += ", from the drop file's handle";
  return true;
}

}  // namespace vek
