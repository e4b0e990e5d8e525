#include "door/app/advertisement.h"

#include <array>
#include <string>
#include <string_view>

#include "common/advertisement_blocks.h"
#include "common/advertisement_files.h"
#include "common/coded_text.h"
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

namespace vek {
namespace {

constexpr size_t kFields = kAdvertisementFields;
using Advertisement = AdvertisementFields;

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

// Every file is open and locked before any is written, and what is written counts only once
// all of it is: a store that fails, or waits in vain for another node, leaves the files as
// they were. Holding the locks to the end keeps another node's store from coming between two
// of ours, so the two last-advertisement files always show the same one. What a store
// killed part way left is put back, from its journal, before anything is written.
void Store(const Advertisement& ad, AdvertisementFiles& files) {
  Advertisement plain;
  for (size_t field = 0; field < kFields; ++field) plain[field] = StripCodes(ad[field]);

  files.LastAscii.RewriteInPlace();
  files.LastAnsi.RewriteInPlace();
  for (TextFile* file : files.Stored()) file->Lock(EndCallIfDue);
  // Earlier versions wrote the last-advertisement files beside their names and renamed them
  // into place; one killed meanwhile left its file there for good.
  for (const TextFile* file : {&files.LastAscii, &files.LastAnsi}) DeleteLeftovers(file->Name());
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
  vek::PutBackKilledStore(ProgramSettings, EndCallIfDue);
}

void AddAdvertisement() {
  AdvertisementFiles files;
  files.Assign(ProgramSettings);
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
