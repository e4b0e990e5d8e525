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
      StoreAdvertisements(files, {{ad, LoggedCallerName(DoorApp.CallerFullName)}}, EndCallIfDue);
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
