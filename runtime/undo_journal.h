// What a program's changes to a set of locked files replaced, kept in a file of its own while
// the changes are made, so that a program killed part way leaves behind what puts every file
// back. Each change is recorded before it is made. The next program to hold the same locks
// recovers the journal before it changes anything; the program that completes its changes
// commits, which deletes the journal, and from then on they count.
//
// The journal reaches the operating system before each change, which is enough for a program
// that is killed; DOS has no way to ask for more against a machine that loses its power.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_files.h"

namespace vek {

class TextFile;

// One change: the file from Position to its end held Bytes before it.
struct JournalEntry {
  std::string FileName;
  int64_t Position = 0;
  std::string Bytes;
};

// The entries of a journal's contents, oldest first. An entry cut short, and everything after
// it, was never made and is left out; contents that are no journal give none.
std::vector<JournalEntry> ReadJournalEntries(std::string_view contents);

class UndoJournal {
 public:
  UndoJournal() = default;
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;
  ~UndoJournal();  // closes the journal, which stays for the next program to recover

  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }

  // Puts back what a journal left under this name holds, newest change first, and deletes it;
  // 0 or the DOS error, with the journal kept. A file goes back through the one of `files`
  // (open for writing and locked by the caller) that has its name; the journal touches no
  // other file, whatever it names. A file shorter than a change's position was cut by
  // something else since and is left as it is.
  uint16_t Recover(std::span<TextFile* const> files);

  // Records a change before it is made; 0 or the DOS error, when the change must not be made.
  uint16_t Record(std::string_view file_name, int64_t position, std::string_view bytes);
  // Changes recorded and neither committed nor recovered.
  bool Pending() const { return pending_; }
  uint16_t Commit();

 private:
  uint16_t Close();

  std::string name_;
  DosFileSystem* files_ = nullptr;
  DosHandle handle_ = -1;
  bool pending_ = false;
};

}  // namespace vek
