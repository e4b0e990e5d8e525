// Where a door's console socket lives: a directory of the door's own user that nobody else may
// enter ($XDG_RUNTIME_DIR/vekbbs, else /tmp/vekbbs-<uid>), a socket named after the node.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

// Where the directory is: $XDG_RUNTIME_DIR/vekbbs, else /tmp/vekbbs-<uid>.
std::string ConsoleDirectoryPath();
// The directory, made with mode 0700 when missing. False, with one line in error, when it
// cannot be made or is not ours alone (another owner, a wider mode, a link).
bool ConsoleDirectory(std::string& directory, std::string& error);
// The same checks for a directory that exists or is to be made at path.
bool PrepareConsoleDirectory(const std::string& path, std::string& error);

// The node a console is named after: the last /M<n> switch of the door's arguments when it
// is a number (given then says so), else 1.
int ConsoleNode(const std::vector<std::string>& arguments, bool& given);

std::string ConsoleSocketName(int node);
// The name a second live door of the same node takes: node1.sock -> node1-4242.sock.
std::string ConsoleDuplicatePath(const std::string& path, int pid);

// Whether path fits a Unix socket address with its NUL.
bool FitsSocketAddress(std::string_view path);

// The console sockets in directory, by path.
std::vector<std::string> ConsoleSockets(const std::string& directory);

}  // namespace vek
