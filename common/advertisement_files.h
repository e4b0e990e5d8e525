// The five files a store of an advertisement changes, which every node (and every program that
// changes them) shares: the order all of them lock the files in, and the undo journal beside
// them that puts back a change killed part way.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

}  // namespace vek
