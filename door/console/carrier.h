// What happens when the caller's carrier is found gone.
#pragma once

namespace vek {

[[noreturn]] void CarrierLost();

}  // namespace vek
