#include "install/node_editor.h"

#include <span>

#include "common/node_config_format.h"
#include "install/file_errors.h"
#include "install/local_console.h"
#include "install/text_window.h"
#include "runtime/crt.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

constexpr uint8_t kWhite = 15;
constexpr uint8_t kBlue = 1;

constexpr std::string_view kWhatNode = "What node?";
constexpr std::string_view kInvalidNode[] = {
    "",
    "`@No valid file name.",
    "`@A node is L, or up to",
    "`@5 letters or digits.",
    "`%Press a key",
};

// DOS names: eight characters, a dot, three; these characters are not allowed in either part.
constexpr size_t kBaseNameLimit = 8;
constexpr std::string_view kRefusedInNames = " \"*+,./:;<=>?[\\]|";
constexpr std::string_view kNodePrefix = "vek";
constexpr std::string_view kNodeExtension = ".ctl";

enum class Answer { Text, YesNo };
enum class Written {
  Always,      // keyword and answer, also for an empty answer
  IfAnswered,  // keyword and answer, or the answer alone when there is no keyword
  OnYes,       // the keyword alone
};

struct NodeQuestion {
  bool ClearsWindow;                       // starts a screen
  std::span<const std::string_view> Help;  // coded lines; "" is an empty line
  std::string_view Question;               // written plainly, in the colour the help left
  Answer Kind;
  std::string_view Keyword;
  Written When;
  bool EmptyLineAfter;
};

constexpr std::string_view kBbsTypeHelp[] = {
    "`$BBS Type Specifies the type of bbs software under",
    "`$which Vek-Orb  will be run. Valid bbs types include:",
    "",
    "`0DOORSYS - The DOOR.SYS format (Wildcat!,GAP,TAG, etc)",
    "`0RBBS - Rbbs version 16.1+  (uses DORINFOx.DEF*)",
    "`0QUICK - Quickbbs,Force,R.A,Ezycom (uses DORINFOx.DEF**)",
    "`0PCB12 - Pcboard version 12 (note: see COMPORT note later)",
    "`0PCB14 - Pcboard version 14",
    "`0PCB15 - Pcboard version 15",
    "`0PHOENIX - Phoenix bbs (uses INFO.BBS)",
    "`0SPITFIRE - Spitfires bbs (uses SFDOORS.DAT)",
    "`0WWIV - WWIV bbs (uses CHAIN.TXT)",
    "`02AM - 2 A.M. software (uses JUMPER.DAT)",
    "`0TRIBBS - TriBBS software (uses TRIBBS.SYS)",
    "`0CALLINFO - Old Wildcat 2.xx(obsolete dropfile CALLINFO.BBS)",
    "",
};

constexpr std::string_view kComPortHelp[] = {
    "`0ComPort - For bbs types that do not have the com-port",
    "`0contained in their door information files (such as ",
    "`0PCBOARD-12), you will have to specify the com-port.",
    "`0Simply put the port number (i.e. 1,2,etc) not the whole",
    "`0word COM1. If you find that one node locks up another",
    "`0node you may have to use this option.",
    "`$NOTE: You can also specify the comport using /Cx from",
    "`$THE command line",
    "",
};

constexpr std::string_view kFossilHelp[] = {
    "`0Fossil - Selecting this option will cause pendlewick",
    "`0to use a fossil port driver. Otherwise pendlewick will",
    "`0use its own internal comport handlers.  Note - do not ",
    "`0use both fossil and Xfossil at the same time. Maximum",
    "`0standard bios speed of 38,400. This can be used with ",
    "`0the X00 fossil at ALL speeds.",
    "",
};

constexpr std::string_view kXFossilHelp[] = {
    "`0Xfossil - Selecting this option will cause Vek-Orb to ",
    "`0use the extended fossil driver speeds in other than ",
    "`0X00 fossils. This will support speeds of 57,800 or ",
    "`0higher baud. Otherwise Marlix will use its own internal",
    "`0comport handlers. This option neither open or closes ",
    "`0the fossil but reads and writes to it in whatever ",
    "`0state it is when the door is run. This option is NOT ",
    "`0required if you are using X00.",
    "",
};

constexpr std::string_view kLockBaudHelp[] = {
    "`0Locked Baud - This will specify a locked baud rate. ",
    "`0If you specify this parameter, then no matter what ",
    "`0the bbs software says, this baud rate will be used.",
    "",
    "`$NOTE: You can also specify the locked baud rate ",
    "`$using /Bxxxx from the command line",
    "",
};

// No empty line before its question.
constexpr std::string_view kPortHelp[] = {
    "`0Port - If you must use a non-standard interrupt,",
    "`0pendlewick can be configured for IRQs 0-15. The ",
    "`0port# indicates the chosen comport Follow this with ",
    "`0the port address in hex. Afterward put the IRQ in ",
    "`0decimal. For an example if comport 3 at irq 15 and ",
    "`0address $03E8 was needed use the following:",
    "`$PORT3 03E8 15",
};

constexpr std::string_view kColor1Help[] = {
    "`0Color1 - Tells Vek-Orb to select ANSI graphics when ",
    "`0a \"1\" is passed in the graphics parameter of the ",
    "`0DORINFOx.DEF. From what I understand, FORCE and ",
    "`0QUICKBBS require this option set although RBBS and ",
    "`0Ezycom should not.",
    "",
};

constexpr std::string_view kMonoHelp[] = {
    "`0Mono - Will disable color on the local side.",
    "`0(Necessary if you are running a monochrome system)",
    "",
};

// In the order asked and written; the port line is typed whole by the sysop.
constexpr NodeQuestion kNodeQuestions[] = {
    {true, {}, "Enter Sysop First Name", Answer::Text, kSysopFirstKeyword, Written::Always, true},
    {false, {}, "Enter Sysop Last Name", Answer::Text, kSysopLastKeyword, Written::Always, true},
    {false, {}, "Enter BBS Name", Answer::Text, kBbsNameKeyword, Written::Always, true},
    {true, kBbsTypeHelp, "Enter BBS Type", Answer::Text, kBbsTypeKeyword, Written::Always, false},
    {true, kComPortHelp, "Enter Comport", Answer::Text, kComPortKeyword, Written::IfAnswered,
     false},
    {true, kFossilHelp, "Fossil? Y/N", Answer::YesNo, kFossilKeyword, Written::OnYes, false},
    {true, kXFossilHelp, "XFossil? Y/N", Answer::YesNo, kXFossilKeyword, Written::OnYes, false},
    {true, kLockBaudHelp, "Enter locked baud rate", Answer::Text, kLockBaudWritten,
     Written::IfAnswered, false},
    {true,
     kPortHelp,
     "Enter Port Address (With the word port)",
     Answer::Text,
     {},
     Written::IfAnswered,
     false},
    {true, kColor1Help, "Color1? Y/N", Answer::YesNo, kColor1Written, Written::OnYes, false},
    {true, kMonoHelp, "Mono? Y/N", Answer::YesNo, kMonoWritten, Written::OnYes, false},
};

bool IsCharacterAllowed(char c) {
  const auto byte = static_cast<uint8_t>(c);
  // Bytes above 7Eh are left out too: they would make names that Linux tools show badly.
  return byte > 0x20 && byte < 0x7F && kRefusedInNames.find(c) == std::string_view::npos;
}

bool IsLocalNode(std::string_view node) {
  return node == "L" || node == "l";
}

// Shows the question with its help and reads the answer; true, with the file's line, when the
// answer writes one.
bool AskNodeQuestion(const NodeQuestion& question, std::string& line) {
  if (question.ClearsWindow) ClrScr();
  for (std::string_view help : question.Help) ShowCodedLocal(help);
  CrtWriteLine(question.Question);
  bool written = false;
  if (question.Kind == Answer::YesNo) {
    written = ReadYesNoLocal();
    line = question.Keyword;
  } else {
    const String255 answer = ReadLocalLine();
    written = question.When == Written::Always || !answer.empty();
    line = question.Keyword.empty() ? answer.str() : NodeConfigLine(question.Keyword, answer);
  }
  if (question.EmptyLineAfter) CrtWriteLine();
  return written;
}

void ShowLines(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) ShowCodedLocal(line);
}

}  // namespace

std::string NodeFileName(std::string_view node) {
  std::string name(kNodePrefix);
  if (!IsLocalNode(node)) name += node;
  name += kNodeExtension;
  return name;
}

bool IsValidNodeFileName(std::string_view node) {
  if (IsLocalNode(node)) return true;
  if (kNodePrefix.size() + node.size() > kBaseNameLimit) return false;
  for (char c : node)
    if (!IsCharacterAllowed(c)) return false;
  return true;
}

void ConfigureNode() {
  const uint8_t color = WindowColor(kWhite, kBlue);
  OpenWindow(5, 42, 10, 25, color, color);
  ShowCodedLocal(kWhatNode);
  const String255 node = ReadLocalLine();
  if (!IsValidNodeFileName(node)) {
    ShowLines(kInvalidNode);
    WaitKeyLocal();
    CloseWindow();
    return;
  }
  // The new file is made beside the old one, which stays as it is until the last answer.
  const std::string name = NodeFileName(node);
  TextFile file;
  file.Assign(name);
  if (const uint16_t error = file.TryRewriteReplacing(); error != 0) {
    ShowNotWritten(name, error);
    CloseWindow();
    return;
  }
  CloseWindow();

  OpenWindow(5, 12, 20, 62, color, color);
  for (const NodeQuestion& question : kNodeQuestions) {
    std::string line;
    // Eleven lines of at most 255 characters and a keyword fit the file's buffer: nothing
    // reaches the disk before the close, which reports a failure.
    if (AskNodeQuestion(question, line)) file.WriteLine(line);
  }
  if (const uint16_t error = file.TryClose(); error != 0) ShowNotWritten(name, error);
  CloseWindow();
}

}  // namespace vek
