// Text files as the run time gave them. Lines end in CR LF when written; when read, a line
// ends at LF (a CR right before it is dropped), is cut to 255 characters (the rest of the
// line is skipped), and the mark 1Ah ends the file. A line read past the end is empty.
//
// Every operation is checked: a failure ends the program with the run-time error whose DOS
// number matches the cause, at the address of the code that called the operation. The Try
// forms give the error number instead, for the places that test whether a file opens, and
// for those that must carry on when a file cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_files.h"
#include "runtime/short_string.h"

namespace vek {

class UndoJournal;

class TextFile {
 public:
  TextFile() = default;
  // Closes a file still open without turning errors into a run-time error. The program ended
  // first: only a Rewrite file's buffered text is written, what was written under a lock still
  // held is taken back, and a RewriteInPlace file keeps its old contents.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return mode_ != Mode::Closed; }

  void Reset();    // open an existing file for reading
  void Rewrite();  // create the file or empty it, for writing
  // Opens an existing file for writing at its end; opening changes nothing. What is written
  // goes where a reader sees it: before the first end mark 1Ah, with the bytes from the mark
  // on kept after it, once.
  void Append();
  void Close();  // writes what is buffered
  void Flush();

  // Opens the file for writing from empty, through its name (a link is followed, owner and
  // permissions stay), creating it when missing. The old contents stay until Flush or Close
  // puts exactly the text written since the open in their place. A file neither flushed nor
  // closed keeps them, and one that this open created goes again.
  void RewriteInPlace();

  // The file's one lock, shared with other programs. Lock waits for it in short tries while
  // the machine's time passes, calling between_tries (which may end the program) after each;
  // a lock not had within kLockPatience ends the program with the lock violation error 33.
  // What an Append or RewriteInPlace file takes in while the program holds its lock counts
  // once the program lets go (Unlock or Close): a program that ends first leaves the file as
  // it was when the lock was taken. A file system without locks lets every Lock succeed.
  static constexpr uint32_t kLockPatience = 30'000;  // ms
  static constexpr uint16_t kLockTry = 100;          // ms between tries
  void Lock(void (*between_tries)() = nullptr);
  void Unlock();
  bool Locked() const { return locked_; }

  // What is written between these two is appended as one piece, at the end the file has then
  // (other programs may have appended meanwhile), under the file's lock: whole, or, when a
  // write fails, not at all before the run-time error.
  void BeginBlock();
  void EndBlock();

  // Each change made to the file under the lock is recorded in the journal before it is made,
  // for a program that is killed before its changes count (see UndoJournal); a journal that
  // cannot record it stops the change as a failed write does.
  void Journal(UndoJournal* journal) { journal_ = journal; }
  // Puts the file from position on back to bytes, as a journal's change recorded it; 0 or the
  // DOS error. A file now shorter than position is left as it is.
  uint16_t Restore(int64_t position, std::string_view bytes);

  // For a program that changes a locked file in its middle, not only at its end: the file's
  // bytes from position on, and those bytes replaced by text. The replacement is recorded in
  // the journal first and, like what an Append takes in, counts once the lock is let go.
  // 0 or the DOS error; a file not open for writing gives 105.
  uint16_t TryReadFrom(int64_t position, std::string& bytes);
  uint16_t TrySplice(int64_t position, std::string_view text);

  uint16_t TryReset();
  uint16_t TryRewrite();
  uint16_t TryAppend();
  uint16_t TryRewriteReplacing();
  uint16_t TryEndBlock();
  // Close that gives the error (a write that failed, a replacement not made) instead.
  uint16_t TryClose();

  // Reading.
  bool Eof();
  String255 ReadLine();
  // The lines read since the file was opened, and the first of them that was read past the
  // end of the file (0 when none was): what a reader took that the file did not have.
  uint32_t LinesRead() const { return lines_read_; }
  uint32_t FirstLinePastEnd() const { return first_line_past_end_; }
  char ReadChar();  // 1Ah at the end of the file

  // Writing.
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});

 private:
  enum class Mode { Closed, Input, Output };
  enum class OpenKind { Reset, Rewrite, Append, InPlace, Replacing };
  static constexpr size_t kBufferSize = 4096;

  // What a splice replaced, to be put back while the lock is still held.
  struct Replaced {
    int64_t Position = 0;
    std::string Bytes;  // the file from Position to its end, before
  };

  uint16_t Open(OpenKind kind);
  uint16_t CloseFile();
  uint16_t FillBuffer();
  uint16_t FlushBuffer();
  uint16_t WriteOut();
  uint16_t TakeLock(void (*between_tries)());
  void ReleaseLock();
  uint16_t FindEndMark(int64_t& position);
  uint16_t ReadFrom(int64_t position, std::string& bytes);
  uint16_t Splice(int64_t position, std::string_view text, bool keep_rest);
  void PutBack(const Replaced& replaced, size_t restore);
  void TakeBack();
  bool AtEnd(const void* caller);  // no byte left before the end of the data
  void Put(std::string_view text, const void* caller);
  void CheckInput(const void* caller);
  void CheckOutput(const void* caller);
  // Opening: the file would not open, and the report names it.
  [[noreturn]] void Fail(uint16_t error, const void* caller, bool opening = false);

  std::string name_;
  Mode mode_ = Mode::Closed;
  OpenKind kind_ = OpenKind::Reset;
  std::string replacing_;           // a Replacing file's own name until it takes the place of name_
  DosFileSystem* files_ = nullptr;  // the file system the handle belongs to
  DosHandle handle_ = -1;
  std::string buffer_;
  size_t position_ = 0;  // next unread byte of buffer_ when reading
  bool end_of_data_ = false;
  uint64_t unread_ = 0;  // of what a reader found when it opened the file
  uint32_t lines_read_ = 0;
  uint32_t first_line_past_end_ = 0;
  bool in_block_ = false;
  bool locked_ = false;
  UndoJournal* journal_ = nullptr;
  std::vector<Replaced> replaced_;  // splices made under the lock still held, oldest first
  bool created_ = false;            // RewriteInPlace made the file
  bool kept_ = false;               // something written has counted
  bool in_place_due_ = false;       // RewriteInPlace text not yet in the file
};

}  // namespace vek
