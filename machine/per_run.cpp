#include "machine/per_run.h"

namespace vek {
namespace {

// Static initialisation order within one translation unit is the declaration order, so a
// function-local list head is safe to use from any module's constructor.
PerRunBase*& Head() {
  static PerRunBase* head = nullptr;
  return head;
}

PerRunBase*& Tail() {
  static PerRunBase* tail = nullptr;
  return tail;
}

}  // namespace

PerRunBase::PerRunBase() {
  if (Tail() == nullptr) {
    Head() = this;
  } else {
    Tail()->next_ = this;
  }
  Tail() = this;
}

void StartRun() {
  for (PerRunBase* state = Head(); state != nullptr; state = state->next_) state->Recreate();
}

}  // namespace vek
