#include "door/app/advertisement.h"

#include <array>
#include <string>
#include <string_view>

#include "door/app/coded_text.h"
#include "door/app/door_main.h"
#include "door/app/settings.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

constexpr size_t kFields = 6;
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

// Both blocks are appended whole or not at all: other nodes may store at the same time.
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

void AppendLogLine(TextFile& log, std::string_view bbs_name) {
  log.BeginBlock();
  log.WriteLine(DoorApp.CallerFullName.str() + " : " + std::string(bbs_name));
  log.EndBlock();
}

struct AdvertisementFiles {
  TextFile AllAnsi, AllAscii, Log, LastAnsi, LastAscii;
};

void Store(const Advertisement& ad, AdvertisementFiles& files) {
  Advertisement plain;
  for (size_t field = 0; field < kFields; ++field) plain[field] = StripCodes(ad[field]);

  files.AllAscii.BeginBlock();
  WriteAsciiBlock(files.AllAscii, plain);
  files.AllAscii.EndBlock();
  files.AllAnsi.BeginBlock();
  WriteAnsiBlock(files.AllAnsi, ad, plain[kOtherInformation]);
  files.AllAnsi.EndBlock();
  AppendLogLine(files.Log, ad[kBbsName]);

  // Readers on other nodes see the previous last advertisement or this one, never a part.
  files.LastAscii.Assign(ProgramSettings.LastAdAsciiPath);
  files.LastAnsi.Assign(ProgramSettings.LastAdAnsiPath);
  files.LastAscii.RewriteReplacing();
  files.LastAnsi.RewriteReplacing();
  WriteAsciiBlock(files.LastAscii, plain);
  WriteAnsiBlock(files.LastAnsi, ad, ad[kOtherInformation]);
  AppendLogLine(files.Log, plain[kBbsName]);
}

}  // namespace

void AddAdvertisement() {
  AdvertisementFiles files;
  files.AllAnsi.Assign(ProgramSettings.AllAdsAnsiPath);
  files.AllAscii.Assign(ProgramSettings.AllAdsAsciiPath);
  files.Log.Assign(ProgramSettings.LogFilePath);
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
