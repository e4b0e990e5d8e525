// The caller's wire as a telnet server sees it (--telnet), for a BBS that hands the door its
// raw telnet socket. libtelnet does the protocol; this keeps what reaches the door clean:
// commands, negotiations and subnegotiations never arrive as keys, options the door does not
// do are refused, 0xFF is doubled on the way out, and CR NUL and CR LF arrive as one CR.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct telnet_t;
union telnet_event_t;

namespace vek {

class TelnetFilter {
 public:
  // Offers what the door does (it echoes, it needs no go-ahead, it takes eight bits): the
  // offers wait in the first FromCaller or ToCaller output.
  TelnetFilter();
  ~TelnetFilter();
  TelnetFilter(const TelnetFilter&) = delete;
  TelnetFilter& operator=(const TelnetFilter&) = delete;

  // What the caller sent: the data for the door is appended to data, the answers that
  // must go back to the caller to reply.
  void FromCaller(std::span<const uint8_t> bytes, std::string& data, std::string& reply);
  // What the door sends, as it goes on the wire, appended to out.
  void ToCaller(std::span<const uint8_t> bytes, std::string& out);
  // Answers and offers not yet handed out, appended to out.
  void TakeReplies(std::string& out);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(const char* bytes, size_t size);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;  // where the current call's data goes
  std::string replies_;          // what goes back to the caller
  bool after_cr_ = false;        // the last data byte was a CR: a LF or NUL after it goes
  // libtelnet keeps a subnegotiation to a bounded size and, past it, takes the rest as
  // data: that rest is dropped here until the subnegotiation ends.
  bool skipping_subnegotiation_ = false;
  bool compression_started_ = false;
};

}  // namespace vek
