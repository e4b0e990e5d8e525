// The install program's screen and keyboard: colour-coded lines and the sysop's keys and
// answers, all on the local console.
#pragma once

#include <string_view>

#include "runtime/short_string.h"

namespace vek {

// One colour-coded line in the current window, ended by a line end. A code changes only the
// foreground; its colour stays for what the window shows next.
void ShowCodedLocal(std::string_view text);

// One key, without echo. An extended key (a zero and a scan code) is one key and gives 0.
// Ctrl-C is a key like any other (code 3); only a typed line takes it as Ctrl-Break.
char ReadLocalKey();
// Returns after a key other than "&".
void WaitKeyLocal();
// A yes/no answer: one key, without echo; Y or y is yes, any other key no.
bool ReadYesNoLocal();
// A line typed with echo and backspace editing, ended by Enter, at most 255 characters.
String255 ReadLocalLine();

}  // namespace vek
