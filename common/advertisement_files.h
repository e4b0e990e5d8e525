// The five files a store of an advertisement changes, which every node (and every program that
// changes them) shares: the order all of them lock the files in, and the undo journal beside
// them that puts back a change killed part way.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/advertisement_blocks.h"
#include "common/settings_file.h"
#include "runtime/text_file.h"
#include "runtime/undo_journal.h"

namespace vek {

// The journal sits beside the first file every program locks, named as it is with the
// extension UND, so every program that changes those files finds it.
std::string AdvertisementJournalName(std::string_view all_ads_ascii);

struct AdvertisementFiles {
  UndoJournal Journal;
  TextFile AllAnsi, AllAscii, Log, LastAnsi, LastAscii;

  // The five names from the settings file and the journal's beside them; nothing is opened.
  void Assign(const ProgramSettingsRecord& settings);
  // In the order every program locks them, so that two never wait for each other.
  std::array<TextFile*, 5> Stored() { return {&AllAscii, &AllAnsi, &Log, &LastAscii, &LastAnsi}; }

  // A change that a failed write or the end of the program stopped is put back from its
  // journal here, before the files close, so under the locks it still holds; with nothing
  // left to put back, the journal goes.
  ~AdvertisementFiles();
};

// Puts back what a change killed part way left, when its journal lies beside the files: under
// the five locks, each lock waited for as TextFile::Lock waits. A file that is missing holds
// nothing to put back; one that cannot be opened, or a journal that cannot be put back now,
// leaves the journal for the next change.
void PutBackKilledStore(const ProgramSettingsRecord& settings, void (*between_tries)());

// A name from a drop file may hold control characters, which a sysop's terminal would obey
// when the log is shown; they are logged as ".", as the line input shows typed ones.
std::string LoggedCallerName(std::string_view name);

// An advertisement to store: its fields as typed, and the name its log lines begin with.
struct AdvertisementToStore {
  AdvertisementFields Typed;
  std::string LoggedName;
};

// Stores advertisements as the door stores the one a caller confirmed: each appended to both
// files of all advertisements with its two log lines, the last of them in the two files of
// the last advertisement. The files of all advertisements and the log are open to be
// appended to. Every file is open and locked before any is written, and what is written
// counts only once all of it is: a store that fails, or waits in vain for another node,
// leaves the files as they were. Holding the locks to the end keeps another store from coming
// between two of ours, so the two last-advertisement files always show the same one. What a
// store killed part way left is put back, from its journal, before anything is written. A
// failure ends the program through its run-time error.
void StoreAdvertisements(AdvertisementFiles& files, std::span<const AdvertisementToStore> ads,
                         void (*between_tries)());
inline void StoreAdvertisements(AdvertisementFiles& files,
                                std::initializer_list<AdvertisementToStore> ads,
                                void (*between_tries)()) {
  StoreAdvertisements(files, std::span(ads.begin(), ads.size()), between_tries);
}

}  // namespace vek
