// vekads's command line: the command, its operands and the options, GNU style.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vek {

enum class OutputForm { kText, kTsv, kJson };

struct VekadsOptions {
  std::string Command;                // list, show, search, delete, export
  std::vector<std::string> Operands;  // what follows the command
  OutputForm Form = OutputForm::kText;
  bool Raw = false;  // show: the stored bytes
  bool Yes = false;  // delete: no question
  bool Help = false;
  bool Version = false;
  std::string Directory;               // --dir: the node directory
  std::map<char, std::string> Drives;  // --drive: upper-case letter -> Linux directory
  std::string HtmlFile;                // export --html: the web page
  std::string PictureDirectory;        // export --png: the pictures
  std::string TextFile;                // export --text: the ASCII list
};

// False, with one line in error, when the command line is malformed.
bool ParseVekadsOptions(int argc, char** argv, VekadsOptions& options, std::string& error);

extern const char kVekadsUsage[];

}  // namespace vek
