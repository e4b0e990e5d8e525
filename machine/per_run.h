// Program-wide state that lives for exactly one run.
//
// A DOS program's globals start from zero when it is loaded. Here a test starts many runs in
// one process, so every module keeps its state in a PerRun<T>: StartRun() re-creates all of
// them in place, and references taken to the state stay valid across runs.
#pragma once

#include <new>
#include <utility>

namespace vek {

class PerRunBase {
 public:
  PerRunBase(const PerRunBase&) = delete;
  PerRunBase& operator=(const PerRunBase&) = delete;

 protected:
  PerRunBase();
  virtual ~PerRunBase() = default;

 private:
  friend void StartRun();
  virtual void Recreate() = 0;
  PerRunBase* next_ = nullptr;
};

// Starts a fresh run: every PerRun state is destroyed and built again from its defaults,
// in the order the modules were loaded.
void StartRun();

template <class T>
class PerRun final : public PerRunBase {
 public:
  PerRun() { new (storage_) T(); }
  ~PerRun() override { Get().~T(); }

  T& operator*() { return Get(); }
  T* operator->() { return &Get(); }

 private:
  T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  void Recreate() override {
    Get().~T();
    new (storage_) T();
  }

  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace vek
