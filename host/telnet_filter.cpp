#include "host/telnet_filter.h"

#include <cstddef>  // before libtelnet.h, which uses size_t without it
#include <new>
#include <string_view>

#include <libtelnet.h>

namespace vek {
namespace {

// What the door does: it echoes the caller's keys itself, never waits for a go-ahead, and
// sends and takes eight-bit bytes. Everything else is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// The warning libtelnet gives when a subnegotiation outgrows its buffer. It leaves the
// event's error code unset, so only the text tells this warning from the others.
bool SubnegotiationOverflowed(const telnet_event_t& event) {
  return event.error.msg != nullptr &&
         std::string_view(event.error.msg).find("subnegotiation buffer") != std::string_view::npos;
}

telnet_t* NewTelnet(telnet_event_handler_t handler, void* user_data) {
  telnet_t* telnet = telnet_init(kOptions, handler, 0, user_data);
  if (telnet == nullptr) throw std::bad_alloc();
  return telnet;
}

}  // namespace

TelnetFilter::TelnetFilter() : telnet_(NewTelnet(OnEvent, this)) {
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
}

TelnetFilter::~TelnetFilter() {
  telnet_free(telnet_);
}

void TelnetFilter::FromCaller(std::span<const uint8_t> bytes, std::string& data,
                              std::string& reply) {
  data_ = &data;
  // A byte at a time: a caller that starts a COMPRESS2 subnegotiation makes libtelnet take
  // what follows as compressed, which the door never asked for. Ended on its last byte, the
  // state goes for a fresh one before any byte after it is read, so the caller's bytes stay
  // plain and the result never depends on how the reads split them.
  for (const uint8_t byte : bytes) {
    const char c = static_cast<char>(byte);
    telnet_recv(telnet_, &c, 1);
    if (compression_started_) {
      telnet_free(telnet_);
      telnet_ = NewTelnet(OnEvent, this);
      compression_started_ = false;
      skipping_subnegotiation_ = false;
      // Ended by a command other than SE, the subnegotiation hands that command on.
      if (byte != TELNET_SE) {
        const char command[] = {static_cast<char>(TELNET_IAC), c};
        telnet_recv(telnet_, command, sizeof command);
      }
    }
  }
  data_ = nullptr;
  TakeReplies(reply);
}

void TelnetFilter::ToCaller(std::span<const uint8_t> bytes, std::string& out) {
  TakeReplies(out);
  telnet_send(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TakeReplies(out);
}

void TelnetFilter::TakeReplies(std::string& out) {
  out += replies_;
  replies_.clear();
}

void TelnetFilter::TakeData(const char* bytes, size_t size) {
  if (skipping_subnegotiation_ || data_ == nullptr) return;
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    const bool line_end_rest = after_cr_ && (c == '\n' || c == '\0');
    after_cr_ = c == '\r';
    if (!line_end_rest) data_->push_back(c);
  }
}

void TelnetFilter::OnEvent(telnet_t*, telnet_event_t* event, void* user_data) {
  auto& self = *static_cast<TelnetFilter*>(user_data);
  switch (event->type) {
    case TELNET_EV_DATA:
      self.TakeData(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      self.replies_.append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_WARNING:
      if (SubnegotiationOverflowed(*event)) self.skipping_subnegotiation_ = true;
      break;
    case TELNET_EV_IAC:
      if (event->iac.cmd == TELNET_SE) self.skipping_subnegotiation_ = false;
      break;
    case TELNET_EV_COMPRESS:
      if (event->compress.state != 0) self.compression_started_ = true;
      break;
    default:  // negotiations are answered by libtelnet; other commands mean nothing here
      break;
  }
}

}  // namespace vek
