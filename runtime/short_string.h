// A text of at most N bytes (code page 437), like the run time's string[N]: storing a longer
// value cuts it to N. This is the one place where maximum lengths of fields are enforced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vek {

template <size_t N>
class ShortString {
 public:
  static constexpr size_t kCapacity = N;

  ShortString() = default;
  ShortString(std::string_view text) : text_(text.substr(0, N)) {}  // NOLINT: implicit by design
  ShortString(const char* text) : ShortString(std::string_view(text)) {}
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}
  template <size_t M>
  ShortString(const ShortString<M>& other) : ShortString(std::string_view(other.str())) {}
  ShortString& operator+=(std::string_view text) {
    text_.append(text.substr(0, N - text_.size()));
    return *this;
  }
  ShortString& operator+=(char c) {
    if (text_.size() < N) text_.push_back(c);
    return *this;
  }

  operator std::string_view() const { return text_; }  // NOLINT: implicit by design
  const std::string& str() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](size_t i) const { return text_[i]; }
  void pop_back() { text_.pop_back(); }
  void clear() { text_.clear(); }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

using String255 = ShortString<255>;

}  // namespace vek
