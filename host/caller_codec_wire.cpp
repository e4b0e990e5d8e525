#include "host/caller_codec_wire.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace vek {
namespace {

// A read from the line at a time: what it decodes to is never more, so received_ stays
// this small however much the caller sends.
constexpr size_t kChunk = 512;
// Telnet answers kept for a line that takes nothing: a caller who keeps asking and reads none
// of the answers loses those past this, as the door's own output is given up on such a line,
// and the keys between the questions still come through.
constexpr size_t kUnsentAnswersLimit = 4096;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

CallerCodecWire::CallerCodecWire(ComWire& line, bool telnet, bool utf8, bool vt) : line_(line) {
  if (telnet) telnet_ = std::make_unique<TelnetFilter>();
  if (utf8) utf8_ = std::make_unique<Utf8Decoder>();
  if (vt) vt_ = std::make_unique<VtHome>();
  if (telnet_ != nullptr) telnet_->TakeReplies(unsent_);
  Flush();
}

void CallerCodecWire::Flush() {
  if (unsent_.empty()) return;
  const size_t taken =
      line_.Transmit(reinterpret_cast<const uint8_t*>(unsent_.data()), unsent_.size());
  unsent_.erase(0, std::min(taken, unsent_.size()));
}

void CallerCodecWire::Refill() {
  received_.clear();
  received_at_ = 0;
  uint8_t raw[kChunk];
  size_t got;
  while (received_.empty() && (got = line_.Receive(raw, sizeof raw)) > 0) {
    std::string data;
    const std::span<const uint8_t> from_line(raw, got);
    if (telnet_ != nullptr) {
      std::string answers;
      telnet_->FromCaller(from_line, data, answers);
      if (unsent_.size() < kUnsentAnswersLimit) unsent_ += answers;
    } else {
      data.assign(reinterpret_cast<const char*>(raw), got);
    }
    if (utf8_ != nullptr) {
      utf8_->Decode(Bytes(data), received_);
    } else {
      received_ = std::move(data);
    }
  }
  Flush();  // the telnet answers
}

size_t CallerCodecWire::Receive(uint8_t* buffer, size_t capacity) {
  if (received_at_ >= received_.size()) Refill();
  const size_t count = std::min(capacity, received_.size() - received_at_);
  std::memcpy(buffer, received_.data() + received_at_, count);
  received_at_ += count;
  return count;
}

size_t CallerCodecWire::Transmit(const uint8_t* data, size_t count) {
  Flush();
  if (!unsent_.empty()) return 0;
  std::string characters;
  std::span<const uint8_t> bytes(data, count);
  std::string homed;
  if (vt_ != nullptr) {
    vt_->ToCaller(bytes, homed);
    bytes = Bytes(homed);
  }
  if (utf8_ != nullptr) {
    Cp437ToUtf8(bytes, characters);
  } else {
    characters.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (telnet_ != nullptr) {
    telnet_->ToCaller(Bytes(characters), unsent_);
  } else {
    unsent_ = std::move(characters);
  }
  Flush();
  return count;
}

bool CallerCodecWire::TransmitEmpty() {
  Flush();
  return unsent_.empty() && line_.TransmitEmpty();
}

void CallerCodecWire::PurgeTransmit() {
  line_.PurgeTransmit();
}

void CallerCodecWire::PurgeReceive() {
  received_.clear();
  received_at_ = 0;
  line_.PurgeReceive();
}

}  // namespace vek
