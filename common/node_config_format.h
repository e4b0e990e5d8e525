// The node configuration file VEK.CTL / VEK<n>.CTL: lines of a keyword, one blank and the
// value. The door reads the keywords in upper case; the install program writes the file.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// The keywords as the door compares them, in upper case.
inline constexpr std::string_view kSysopFirstKeyword = "SYSOPFIRST";
inline constexpr std::string_view kSysopLastKeyword = "SYSOPLAST";
inline constexpr std::string_view kBbsNameKeyword = "BBSNAME";
inline constexpr std::string_view kBbsTypeKeyword = "BBSTYPE";
inline constexpr std::string_view kStatusKeyword = "STATUS";
inline constexpr std::string_view kFossilKeyword = "FOSSIL";
inline constexpr std::string_view kXFossilKeyword = "XFOSSIL";
inline constexpr std::string_view kLockBaudKeyword = "LOCKBAUD";
inline constexpr std::string_view kPortKeywordPrefix = "PORT";  // PORT1 .. PORT4
inline constexpr std::string_view kStatForeKeyword = "STATFORE";
inline constexpr std::string_view kStatBackKeyword = "STATBACK";
inline constexpr std::string_view kMaxTimeKeyword = "MAXTIME";
inline constexpr std::string_view kColorKeyword = "COLOR";
inline constexpr std::string_view kMonoKeyword = "MONO";
inline constexpr std::string_view kColor1Keyword = "COLOR1";
inline constexpr std::string_view kComPortKeyword = "COMPORT";
inline constexpr std::string_view kPauseCodeKeyword = "PAUSECODE";
// RIP OFF: the node's callers never use RIP, so the door sends no RIP query; RIP ON (the
// default) keeps the query.
inline constexpr std::string_view kRipKeyword = "RIP";

// Three keywords the install program writes in mixed case; the door's upper-casing makes them
// the keywords above.
inline constexpr std::string_view kLockBaudWritten = "LockBaud";
inline constexpr std::string_view kColor1Written = "Color1";
inline constexpr std::string_view kMonoWritten = "Mono";

// One line of the file without its line end: the keyword, exactly one blank, the value as it
// stands (an empty value still gets its blank).
std::string NodeConfigLine(std::string_view keyword, std::string_view value);

}  // namespace vek
