// The caller of the tests: a COM wire whose far end is a real terminal emulator (libvterm,
// 80 x 25, ANSI colours), so a test reads what the caller sees and types and hangs up as the
// caller would. The door's CP437 bytes are shown as their Unicode glyphs and read back as
// CP437, so a test compares them with the door's own texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "machine/com_wire.h"

struct VTerm;
struct VTermScreen;

namespace vek {

// One cell of the caller's screen, in the PC's colour numbers.
struct CallerCell {
  char32_t Glyph = U' ';
  uint8_t Char = ' ';      // the glyph as CP437; '?' when the code page has none
  uint8_t Foreground = 7;  // 0..15: bold shows as the bright colour, as on a BBS terminal
  uint8_t Background = 0;  // 0..7
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;  // already applied to Foreground and Background
  // As a PC text attribute: blink, background, foreground.
  uint8_t Attr() const {
    return static_cast<uint8_t>((Blink ? 0x80 : 0) | Background << 4 | Foreground);
  }
};

struct CallerLine {
  uint32_t BitsPerSecond = 0;  // 0: never set
  uint8_t DataBits = 0;
  char Parity = 0;
  uint8_t StopBits = 0;
};

class CallerTerminal final : public ComWire {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  CallerTerminal();
  ~CallerTerminal() override;
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // --- What the caller does.
  // Bytes the caller types, in CP437; the door receives them in order.
  void Type(std::string_view bytes);
  // Types bytes once the caller's screen shows text, as a person answers a prompt.
  void TypeWhenShown(std::string_view text, std::string_view bytes);
  // Hangs up once the caller's screen shows text.
  void HangUpWhenShown(std::string_view text);
  // The carrier drops, for good.
  void HangUp();
  // A far end that takes nothing: Transmit refuses every byte while this is on.
  void SetTakesNothing(bool takes_nothing) { takes_nothing_ = takes_nothing; }
  void SetClearToSend(bool on) { clear_to_send_ = on; }
  // A terminal that answers the door's queries (cursor position) as a real one does; on by
  // default. Off, it stays silent, as a caller without ANSI would.
  void SetAnswersQueries(bool on) { answers_queries_ = on; }

  // --- What the caller sees. Rows and columns 1-based.
  std::string Row(int row) const;  // CP437, trailing blanks trimmed
  std::string RowUtf8(int row) const;
  // Trimmed rows joined by '\n', trailing empty rows dropped.
  std::string ScreenText() const;
  bool Shows(std::string_view text) const;
  CallerCell Cell(int column, int row) const;
  int CursorRow() const;
  int CursorColumn() const;
  // Every byte the door sent, as sent.
  const std::string& Received() const { return received_; }
  // What the door still sent after the caller hung up; nobody saw it.
  size_t SentAfterHangUp() const { return sent_after_hang_up_; }
  void ForgetReceived() { received_.clear(); }
  int Bells() const { return bells_; }

  // --- What the door set on the line.
  const CallerLine& Line() const { return line_; }
  bool Dtr() const { return dtr_; }
  bool Rts() const { return rts_; }
  int TransmitPurges() const { return transmit_purges_; }
  int ReceivePurges() const { return receive_purges_; }

  // --- The wire, as the machine sees it.
  size_t Receive(uint8_t* buffer, size_t capacity) override;
  size_t Transmit(const uint8_t* data, size_t count) override;
  bool TransmitEmpty() override { return true; }
  void PurgeTransmit() override { ++transmit_purges_; }
  void PurgeReceive() override;
  bool Carrier() override;
  bool ClearToSend() override { return clear_to_send_; }
  void SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity,
               uint8_t stop_bits) override;
  void SetModemControl(bool dtr, bool rts) override;

 private:
  struct Reply {
    std::string WhenShown;
    std::string Bytes;
    bool HangsUp = false;
  };
  static void OnOutput(const char* bytes, size_t length, void* user);
  static int OnBell(void* user);
  void CheckReplies();

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::deque<uint8_t> typed_;  // what the door has still to receive
  std::deque<Reply> replies_;
  bool screen_changed_ = true;
  size_t clear_matched_ = 0;  // bytes of ESC [2J seen so far
  std::string received_;
  size_t sent_after_hang_up_ = 0;
  bool carrier_ = true;
  bool clear_to_send_ = true;
  bool takes_nothing_ = false;
  bool answers_queries_ = true;
  int bells_ = 0;
  CallerLine line_;
  bool dtr_ = false;
  bool rts_ = false;
  int transmit_purges_ = 0;
  int receive_purges_ = 0;
};

}  // namespace vek
