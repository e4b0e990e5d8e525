#include "door/app/advertisement.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "door/app/coded_text.h"
#include "door/app/door_main.h"
#include "door/app/settings.h"
#include "door/console/call_end.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "runtime/directory.h"
#include "runtime/program.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"
#include "runtime/undo_journal.h"

namespace vek {
namespace {

constexpr size_t kFields = 6;
using dos_error::kFileNotFound;
using Advertisement = std::array<String255, kFields>;
enum Field { kBbsName, kSysopName, kPhoneNumbers, kHours, kBaudRates, kOtherInformation };

constexpr std::array<std::string_view, kFields> kPrompts = {
    "         `$Enter Your BBS Name ",  "         `$Enter Sysop's Name",
    "         `$Enter Phone Number(s)", "         `$Enter Hours",
    "         `$Enter Baud Rate(s)",    "         `$Enter any other Information",
};

constexpr std::array<std::string_view, kFields - 1> kReviewLabels = {
    "`%BBS Number      : ", "`%Sysop Name      : ", "`%BBS Numbers     : ",
    "`%BBS Hours       : ", "`%BBS Baud Rates  : ",
};
constexpr std::string_view kReviewOtherLabel = "`%Other Information : ";
constexpr std::string_view kQuestion = "         `$Is this Okay? `%Y`$es/`%N`$o/`%A`$bort";

constexpr std::array<std::string_view, kFields> kFileLabels = {
    "BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
    "Hours             : ", "Baud Rates        : ", "Other Information : ",
};
constexpr std::string_view kBlockHead[] = {
    " ", " *****************************************************", " "};
constexpr std::string_view kAnsiLabelColor = "`%";

String255 Joined(std::string_view a, std::string_view b) {
  String255 text = a;
  text += b;
  return text;
}

Advertisement AskFields() {
  ConsoleClearScreen();
  for (int i = 0; i < 4; ++i) ConsoleWriteLine(" ");
  Advertisement ad;
  for (size_t field = 0; field < kFields; ++field) {
    ShowCoded(kPrompts[field]);
    ad[field] = ConsoleReadLine();
  }
  return ad;
}

void ShowReview(const Advertisement& ad) {
  ConsoleClearScreen();
  ConsoleWriteLine(" ");
  ConsoleWriteLine(" ");
  for (size_t field = 0; field < kReviewLabels.size(); ++field)
    ShowCoded(Joined(kReviewLabels[field], ad[field]));
  ShowCoded(kReviewOtherLabel);
  ShowCoded(ad[kOtherInformation]);
  ConsoleWriteLine(" ");
  ShowCoded(kQuestion);
  ConsoleWriteLine(" ");
}

void WriteAsciiBlock(TextFile& file, const Advertisement& plain) {
  for (std::string_view line : kBlockHead) file.WriteLine(line);
  for (size_t field = 0; field < kFields; ++field)
    file.WriteLine(std::string(kFileLabels[field]) + plain[field].str());
}

void WriteAnsiBlock(TextFile& file, const Advertisement& ad, std::string_view other) {
  for (std::string_view line : kBlockHead) WriteCodedAnsiLine(file, line);
  for (size_t field = 0; field < kFields; ++field) {
    const std::string_view value = field == kOtherInformation ? other : std::string_view(ad[field]);
    WriteCodedAnsiLine(
        file, Joined(std::string(kAnsiLabelColor) + std::string(kFileLabels[field]), value));
  }
}

// A name from a drop file may hold control characters, which a sysop's terminal would obey
// when the log is shown; they are logged as ".", as the line input shows typed ones.
std::string WithoutControls(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '.';
  }
  return shown;
}

void AppendLogLine(TextFile& log, std::string_view bbs_name) {
  log.BeginBlock();
  log.WriteLine(WithoutControls(DoorApp.CallerFullName) + " : " + std::string(bbs_name));
  log.EndBlock();
}

// The journal of a store sits beside the first file every node locks, named as it is with the
// extension UND, so every node that stores into those files finds it.
std::string JournalName(std::string_view stored) {
  const size_t name_start = stored.find_last_of("\\/:") + 1;  // 0 when there is none
  const size_t dot = stored.find('.', name_start);
  std::string journal(stored.substr(0, dot));
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : stored.substr(dot + 1);
  journal += extension == "UND" || extension == "und" ? ".UN_" : ".UND";
  return journal;
}

struct AdvertisementFiles {
  UndoJournal Journal;
  TextFile AllAnsi, AllAscii, Log, LastAnsi, LastAscii;
  // In the order every node locks them, so that two nodes never wait for each other.
  std::array<TextFile*, 5> Stored() { return {&AllAscii, &AllAnsi, &Log, &LastAscii, &LastAnsi}; }

  // A store that a failed write or the end of the program stopped is put back from its
  // journal here, before the files close, so under the locks it still holds; with nothing left
  // to put back, the journal goes.
  ~AdvertisementFiles() {
    if (Journal.Pending()) Journal.Recover(Stored());
  }
};

// Every file is open and locked before any is written, and what is written counts only once
// all of it is: a store that fails, or waits in vain for another node, leaves the files as
// they were. Holding the locks to the end keeps another node's store from coming between two
// of ours, so the two last-advertisement files always show the same one. What a store
// killed part way left is put back, from its journal, before anything is written.
void Store(const Advertisement& ad, AdvertisementFiles& files) {
  Advertisement plain;
  for (size_t field = 0; field < kFields; ++field) plain[field] = StripCodes(ad[field]);

  files.LastAscii.Assign(ProgramSettings.LastAdAsciiPath);
  files.LastAnsi.Assign(ProgramSettings.LastAdAnsiPath);
  files.LastAscii.RewriteInPlace();
  files.LastAnsi.RewriteInPlace();
  for (TextFile* file : files.Stored()) file->Lock(EndCallIfDue);
  // Earlier versions wrote the last-advertisement files beside their names and renamed them
  // into place; one killed meanwhile left its file there for good.
  for (const TextFile* file : {&files.LastAscii, &files.LastAnsi}) DeleteLeftovers(file->Name());
  files.Journal.Assign(JournalName(files.AllAscii.Name()));
  if (const uint16_t error = files.Journal.Recover(files.Stored()); error != 0) RunError(error);
  for (TextFile* file : files.Stored()) file->Journal(&files.Journal);

  files.AllAscii.BeginBlock();
  WriteAsciiBlock(files.AllAscii, plain);
  files.AllAscii.EndBlock();
  files.AllAnsi.BeginBlock();
  WriteAnsiBlock(files.AllAnsi, ad, plain[kOtherInformation]);
  files.AllAnsi.EndBlock();
  AppendLogLine(files.Log, ad[kBbsName]);
  WriteAsciiBlock(files.LastAscii, plain);
  files.LastAscii.Flush();
  WriteAnsiBlock(files.LastAnsi, ad, ad[kOtherInformation]);
  files.LastAnsi.Flush();
  AppendLogLine(files.Log, plain[kBbsName]);

  if (const uint16_t error = files.Journal.Commit(); error != 0) RunError(error);
  for (TextFile* file : files.Stored()) file->Unlock();
}

}  // namespace

void PutBackKilledStore() {
  const std::string journal = JournalName(ProgramSettings.AllAdsAsciiPath);
  if (!FileExists(journal)) return;
  AdvertisementFiles files;
  files.AllAnsi.Assign(ProgramSettings.AllAdsAnsiPath);
  files.AllAscii.Assign(ProgramSettings.AllAdsAsciiPath);
  files.Log.Assign(ProgramSettings.LogFilePath);
  files.LastAnsi.Assign(ProgramSettings.LastAdAnsiPath);
  files.LastAscii.Assign(ProgramSettings.LastAdAsciiPath);
  // Opened to be appended to, which changes nothing by itself. A file that is missing holds
  // nothing to put back; one that cannot be opened leaves the journal to the next store.
  std::vector<TextFile*> open;
  for (TextFile* file : files.Stored()) {
    const uint16_t error = file->TryAppend();
    if (error == 0) open.push_back(file);
    if (error != 0 && error != kFileNotFound) return;
  }
  for (TextFile* file : open) file->Lock(EndCallIfDue);
  files.Journal.Assign(journal);
  files.Journal.Recover(open);  // a journal that cannot be put back now waits for the next store
  for (TextFile* file : open) file->Close();
}

void AddAdvertisement() {
  AdvertisementFiles files;
  files.AllAnsi.Assign(ProgramSettings.AllAdsAnsiPath);
  files.AllAscii.Assign(ProgramSettings.AllAdsAsciiPath);
  files.Log.Assign(ProgramSettings.LogFilePath);
  // Opening changes nothing: an entry the caller aborts leaves every file as it was.
  files.AllAnsi.Append();
  files.AllAscii.Append();
  files.Log.Append();

  for (;;) {
    const Advertisement ad = AskFields();
    ShowReview(ad);
    const char answer = ConsoleReadKey();
    if (answer == 'Y' || answer == 'y') {
      Store(ad, files);
      break;
    }
    if (answer == 'A' || answer == 'a') break;
  }

  files.AllAnsi.Close();
  files.AllAscii.Close();
  files.Log.Close();
  if (files.LastAscii.IsOpen()) files.LastAscii.Close();
  if (files.LastAnsi.IsOpen()) files.LastAnsi.Close();
}

}  // namespace vek
