// Text files as the run time gave them. Lines end in CR LF when written; when read, a line
// ends at LF (a CR right before it is dropped), is cut to 255 characters (the rest of the
// line is skipped), and the mark 1Ah ends the file. A line read past the end is empty.
//
// Every operation is checked: a failure ends the program with the run-time error whose DOS
// number matches the cause, at the address of the code that called the operation. The Try
// forms give the error number instead, for the places that test whether a file opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos_files.h"
#include "runtime/short_string.h"

namespace vek {

class TextFile {
 public:
  TextFile() = default;
  ~TextFile();  // closes a file still open, without flushing errors into a run-time error
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return mode_ != Mode::Closed; }

  void Reset();    // open an existing file for reading
  void Rewrite();  // create the file or empty it, for writing
  void Append();   // open an existing file for writing at its end
  void Close();    // writes what is buffered
  void Flush();

  // Like Rewrite, but the old contents stay in place, for every reader, until Close puts the
  // new ones there in one step. A file not closed (the program ended first) replaces nothing.
  void RewriteReplacing();

  // What is written between these two is appended as one piece, under the file's lock, at
  // the end the file has then (other programs may have appended meanwhile): whole, or, when
  // a write fails, not at all before the run-time error.
  void BeginBlock();
  void EndBlock();

  uint16_t TryReset();
  uint16_t TryRewrite();
  uint16_t TryAppend();
  uint16_t TryRewriteReplacing();
  // Close that gives the error (a write that failed, a replacement not made) instead.
  uint16_t TryClose();

  // Reading.
  bool Eof();
  String255 ReadLine();
  char ReadChar();  // 1Ah at the end of the file

  // Writing.
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});

 private:
  enum class Mode { Closed, Input, Output };
  static constexpr size_t kBufferSize = 4096;

  enum class OpenKind { Reset, Rewrite, Append, Replacing };

  uint16_t Open(OpenKind kind);
  uint16_t CutAtEndMark();
  uint16_t CloseFile();
  uint16_t FillBuffer();
  uint16_t FlushBuffer();
  uint16_t AppendBlock();
  bool AtEnd(const void* caller);  // no byte left before the end of the data
  void Put(std::string_view text, const void* caller);
  void CheckInput(const void* caller);
  void CheckOutput(const void* caller);
  [[noreturn]] void Fail(uint16_t error, const void* caller);

  std::string name_;
  Mode mode_ = Mode::Closed;
  DosFileSystem* files_ = nullptr;  // the file system the handle belongs to
  DosHandle handle_ = -1;
  std::string buffer_;
  size_t position_ = 0;  // next unread byte of buffer_ when reading
  bool end_of_data_ = false;
  bool in_block_ = false;
  std::string replacing_;  // the new file's own name while it waits to replace name_
};

}  // namespace vek
