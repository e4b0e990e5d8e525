// A fixed-capacity ring of bytes: a FOSSIL's buffer, or a wire's towards or from its
// descriptor. It never grows, so a caller who floods the line or stops reading costs no
// more memory than this; and its bytes are not cleared, so a ring only ever touches as much
// memory as the most it has held.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace vek {

class ByteRing {
 public:
  // Left uninitialised on purpose: only bytes written in are ever read out.
  explicit ByteRing(size_t capacity) : data_(new uint8_t[capacity]), capacity_(capacity) {}

  size_t Size() const { return size_; }
  size_t Room() const { return capacity_ - size_; }
  bool Empty() const { return size_ == 0; }
  bool Full() const { return size_ == capacity_; }
  void Clear() { head_ = size_ = 0; }

  // Copies in as much as there is room for; gives how much.
  size_t Push(const uint8_t* bytes, size_t count) {
    if (count == 1) {  // a byte at a time is how most of it comes
      if (Full()) return 0;
      data_[Wrap(head_ + size_)] = *bytes;
      ++size_;
      return 1;
    }
    size_t taken = 0;
    while (taken < count && !Full()) {
      const std::span<uint8_t> free = FreeSpan();
      const size_t part = std::min(free.size(), count - taken);
      std::memcpy(free.data(), bytes + taken, part);
      Commit(part);
      taken += part;
    }
    return taken;
  }

  // Copies out the oldest bytes; gives how many.
  size_t Pop(uint8_t* out, size_t count) {
    if (count == 1) {
      if (Empty()) return 0;
      *out = data_[head_];
      Drop(1);
      return 1;
    }
    size_t given = 0;
    while (given < count && !Empty()) {
      const std::span<const uint8_t> front = Front();
      const size_t part = std::min(front.size(), count - given);
      std::memcpy(out + given, front.data(), part);
      Drop(part);
      given += part;
    }
    return given;
  }

  // The oldest bytes that lie in one piece, for a write() straight from the ring.
  std::span<const uint8_t> Front() const {
    return {data_.get() + head_, std::min(size_, capacity_ - head_)};
  }
  void Drop(size_t count) {
    count = std::min(count, size_);
    head_ = Wrap(head_ + count);
    size_ -= count;
    if (size_ == 0) head_ = 0;
  }

  // The free room that lies in one piece after the newest byte, for a read() straight in.
  std::span<uint8_t> FreeSpan() {
    const size_t tail = Wrap(head_ + size_);
    const size_t end = tail >= head_ && size_ < capacity_ ? capacity_ : head_;
    return {data_.get() + tail, Full() ? 0 : end - tail};
  }
  void Commit(size_t count) { size_ += std::min(count, Room()); }

 private:
  // An index at most one capacity past the end, back into the ring.
  size_t Wrap(size_t index) const { return index >= capacity_ ? index - capacity_ : index; }

  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_;
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace vek
