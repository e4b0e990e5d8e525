// A file that vekads exports (a web page, a picture, a text list): written beside its name
// and renamed into place once whole, so that a web server or a BBS reading it meanwhile gets
// the old file or the new one, never part of one.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// Why path cannot be written: its directory is missing or not a directory or not writable,
// or path is there and no regular file (a directory, a device); empty when it can.
std::string OutputFileProblem(const std::string& path);

// Why directory cannot take exported files; empty when it can.
std::string OutputDirectoryProblem(const std::string& directory);

// Writes contents to path as above, keeping the mode of a file it replaces (a new one is
// readable by all, as far as the umask allows, for the web server); a file that holds them
// already is left alone. Empty when done, otherwise one line that names the path and the
// cause, with nothing left behind.
std::string WriteOutputFile(const std::string& path, std::string_view contents);

}  // namespace vek
