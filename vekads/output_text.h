// The stored texts (code page 437) as vekads writes them out: on a UTF-8 terminal, as JSON
// strings and as TSV fields; and the lines it says to the sysop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vek {

// One line of text for the terminal: every byte as its CP437 glyph, control bytes included,
// so that nothing stored reaches the terminal as a control sequence.
std::string ShownOnTerminal(std::string_view cp437);
// A stored block as a caller's terminal gets it with --utf8: the glyphs as UTF-8, the line ends
// and ANSI sequences as they are.
std::string AsCallerSees(std::string_view cp437);
// A JSON string, quotes included, of the text's glyphs.
std::string JsonString(std::string_view cp437);
// A field of a TSV line: the glyphs, with tab, line ends and backslash escaped.
std::string TsvField(std::string_view cp437);

// Text typed on the sysop's terminal (UTF-8) as the code page 437 bytes it stands for.
std::string Cp437FromTerminal(std::string_view utf8);

// "vekads: " and the line on standard error; gives the exit code 1.
int SayError(std::string_view line);
// The line on standard error, as a note beside the output.
void SayNote(std::string_view line);

// Whether the text holds needle, letters in any case.
bool ContainsAnyCase(std::string_view text, std::string_view needle);

}  // namespace vek
