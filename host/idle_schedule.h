// How long an idle call of the program may wait for input: the rule by which the host gives
// a waiting door the processor back the way a multitasker did, and still wakes it in time
// for what it shows.
//
// An idle call does not wait when the door has had something to do since its last idle call:
// input arrived, or it paused in Delay (a pause has given its time back already). Otherwise
// it waits for input, at most until the next tick the door's clock needs. The door shows the
// clock in seconds and looks at it every so many idle calls (the status line: every tenth):
//   - the first idle call after the door looked at the clock waits until the next second;
//   - the idle calls after it do not wait, as many as the door made between its last two
//     looks, so the next look comes right after that second;
//   - while that number is not known yet, and while the door has not looked at the clock since
//     it last had something to do, an idle call waits a tenth of a second at most, so a door
//     that looks every so many idle calls after a key still looks within a second.
#pragma once

namespace vek {

class IdleSchedule {
 public:
  enum class Wait { None, UntilNextTenth, UntilNextSecond };

  // Input arrived, or the program paused.
  void Busy();
  // The program read the time of day.
  void ClockRead();
  // An idle call: how long it may wait.
  Wait NextIdle();

 private:
  bool busy_ = true;                // since the last idle call
  bool looked_ = false;             // at the clock, since the last idle call
  bool looked_since_busy_ = false;  // at the clock, since the door last had something to do
  int idles_since_look_ = 0;
  int idles_between_looks_ = 0;  // 0: not known
  int idles_left_without_wait_ = 0;
};

}  // namespace vek
