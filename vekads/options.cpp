/*
 * Turns the command line into a VekadsOptions, or into one line of error. GNU getopt_long takes
 * the options first, each setting its field; what remains becomes the command and its operands.
 * Whether an option suits the command is not checked here, nor are the operands looked at.
 */
#include "vekads/options.h"

#include <getopt.h>

#include <string_view>

#include "host/host_options.h"

namespace vek {
namespace {

// Numbered from 256, above any character, so that no option can be mistaken for the ':' and '?'
// that getopt_long returns for errors.
enum LongOnly {
  kJson = 256,
  kFormat,
  kRaw,
  kYes,
  kDir,
  kDrive,
  kHelp,
  kVersion,
  kHtml,
  kPng,
  kText
};

// The null flag pointers make getopt_long return the last value of a row, and the row of zeros
// ends the table. It also takes a shortened name while just one option fits: "--he" is help, but
// "--h" fits html too and is refused. A new option can thus break a short form in use.
constexpr option kLongOptions[] = {
    {"json", no_argument, nullptr, kJson},       {"format", required_argument, nullptr, kFormat},
    {"raw", no_argument, nullptr, kRaw},         {"yes", no_argument, nullptr, kYes},
    {"dir", required_argument, nullptr, kDir},   {"drive", required_argument, nullptr, kDrive},
    {"help", no_argument, nullptr, kHelp},       {"version", no_argument, nullptr, kVersion},
    {"html", required_argument, nullptr, kHtml}, {"png", required_argument, nullptr, kPng},
    {"text", required_argument, nullptr, kText}, {nullptr, 0, nullptr, 0},
};

// Exact lower-case names; out keeps its value when none fits.
bool ParseForm(std::string_view form, OutputForm& out) {
  if (form == "text") {
    out = OutputForm::kText;
  } else if (form == "tsv") {
    out = OutputForm::kTsv;
  } else if (form == "json") {
    out = OutputForm::kJson;
  } else {
    return false;
  }
  return true;
}

}  // namespace

const char kVekadsUsage[] =
    "Usage: vekads [OPTION]... COMMAND [ARGUMENT]...\n"
    "Lists, shows, searches, deletes and exports the advertisements the Vek-BBS door stored,\n"
    "in the node directory (the current one, or --dir) whose VEKBBS.DAT names the files.\n"
    "\n"
    "Commands:\n"
    "  list               one line per advertisement: number (1 = oldest), BBS name,\n"
    "                     sysop, phone numbers\n"
    "  show N...          advertisements as a caller sees them (CP437 as UTF-8, colours)\n"
    "  search TEXT        the advertisements holding TEXT in any field, any case\n"
    "  delete N...        removes advertisements from both files of all advertisements\n"
    "  export             publishes them, newest first: --html, --png, --text (any of them)\n"
    "\n"
    "Options:\n"
    "      --json         list, search: one JSON array, every field as typed and plain\n"
    "      --format=FORM  list, search: text (the default), tsv or json\n"
    "      --raw          show: the stored bytes of the ANSI file\n"
    "      --yes          delete: do not ask\n"
    "      --html=FILE    export: one web page of them as a caller sees them\n"
    "      --png=DIR      export: a picture of each and of the list (all.png) into DIR\n"
    "      --text=FILE    export: the ASCII list\n"
    "      --dir=DIR      the node directory\n"
    "      --drive=C:DIR  DOS drive C: in VEKBBS.DAT is the directory DIR (once per letter)\n"
    "      --help         this text\n"
    "      --version      the version\n";

// After false, options may be partly filled, up to the argument that failed.
bool ParseVekadsOptions(int argc, char** argv, VekadsOptions& options, std::string& error) {
  options = VekadsOptions{};
  error.clear();
  // Keeps getopt_long from printing messages of its own; the caller gets them in error.
  opterr = 0;
  optind = 0;  // from the start, also when called again
  for (;;) {
    // There are no one-letter options. The leading colon makes a missing value come back as ':',
    // apart from an unknown option's '?', so the two get different messages.
    const int found = getopt_long(argc, argv, ":", kLongOptions, nullptr);
    if (found == -1) break;
    // The option just read, as given (getopt has moved past it).
    const std::string given = optind > 0 && argv[optind - 1] != nullptr ? argv[optind - 1] : "";
    switch (found) {
      case kJson:
        options.Form = OutputForm::kJson;
        break;
      case kFormat:
        // Shares its field with --json, so the later of the two wins: --json --format=tsv gives
        // TSV.
        if (!ParseForm(optarg, options.Form)) {
          error = "--format=" + std::string(optarg) + ": the form is text, tsv or json";
          return false;
        }
        break;
      case kRaw:
        options.Raw = true;
        break;
      case kYes:
        options.Yes = true;
        break;
      case kDir:
        options.Directory = optarg;
        break;
      case kDrive:
        // The mapping is parsed from the whole option text, put together again because getopt_long
        // hands over the value alone. The call adds to options.Drives and words its own error.
        if (!ParseDriveMapping("--drive=" + std::string(optarg), options.Drives, error))
          return false;
        break;
      case kHtml:
        options.HtmlFile = optarg;
        break;
      case kPng:
        options.PictureDirectory = optarg;
        break;
      case kText:
        options.TextFile = optarg;
        break;
      // Just noted: parsing goes on, so a bad option after --help is still an error.
      case kHelp:
        options.Help = true;
        break;
      case kVersion:
        options.Version = true;
        break;
      case ':':
        error = given + ": needs a value (" + given + "=...)";
        return false;
      default:
        error = given + ": no such option (see vekads --help)";
        return false;
    }
  }
  // By default getopt_long has moved the operands behind the options, keeping their order, so
  // options may follow the command: "show 3 --raw 5" gives the command show, the operands 3 and 5,
  // and Raw set. With no command at all, Command stays empty and the result is still true.
  for (int i = optind; i < argc; ++i) {
    if (options.Command.empty()) {
      options.Command = argv[i];
    } else {
      options.Operands.emplace_back(argv[i]);
    }
  }
  return true;
}

}  // namespace vek
