// vekads ftn export and vekads ftn import: the node's advertisements as echomail, through the
// outbound and inbound of the board's mailer (binkd); a tosser at the hub passes them on.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/advertisement_files.h"
#include "common/coded_text.h"
#include "runtime/text_file.h"
#include "vekads/advertisement_reader.h"
#include "vekads/commands.h"
#include "vekads/ftn_advertisement.h"
#include "vekads/ftn_packet.h"
#include "vekads/node_files.h"
#include "vekads/output_text.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

// A packet larger than this is refused whole: no advertisement area needs it.
constexpr uintmax_t kMaxPacketBytes = 32u << 20;
constexpr std::string_view kConfigName = "vekads.ftn";

// The settings as the file and then the options leave them. The two flags tell an address that was
// given from one still at its default.
struct FtnConfig {
  FtnAddress Address, Hub;
  bool HaveAddress = false, HaveHub = false;
  std::string Area = "VEKADS";
  std::string Password;
  std::string Inbound, Outbound;
  std::string Origin = "A Vek-BBS board";
};

std::string Upper(std::string text) {
  // toupper is undefined for a negative char, so bytes above 127 go through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Applies one setting, from the file or from the options alike. On false the error names only the
// setting; ReadConfig puts the file and line before it.
bool Setting(FtnConfig& config, const std::string& key, const std::string& value,
             std::string& error) {
  // Keywords match in any case, but the error texts show the key as it was written.
  const std::string name = Upper(key);
  if (name == "ADDRESS" || name == "HUB") {
    FtnAddress& address = name == "ADDRESS" ? config.Address : config.Hub;
    if (!ParseFtnAddress(value, address)) {
      error = key + " " + value + ": an address is zone:net/node, e.g. 21:1/101";
      return false;
    }
    (name == "ADDRESS" ? config.HaveAddress : config.HaveHub) = true;
  } else if (name == "AREA") {
    // Kept in upper case because ReadPacket raises only the message's area before it compares the
    // two.
    config.Area = Upper(value);
  } else if (name == "PASSWORD") {
    if (value.size() > kFtnPasswordSize) {
      error = key + ": a packet password has at most 8 characters";
      return false;
    }
    config.Password = value;
  } else if (name == "INBOUND") {
    config.Inbound = value;
  } else if (name == "OUTBOUND") {
    config.Outbound = value;
  } else if (name == "ORIGIN") {
    // Filtered like a typed line, so the Origin line we send is one byte per character of plain
    // text: "My board; north" keeps "My board".
    config.Origin = TypedLine(value);
  } else {
    error = key + ": no such setting (ADDRESS, HUB, AREA, PASSWORD, INBOUND, OUTBOUND, ORIGIN)";
    return false;
  }
  return true;
}

// vekads.ftn of the node directory (KEYWORD value, one a line, ";" or "#" lines are
// remarks), then the options, which win.
bool ReadConfig(const VekadsOptions& options, FtnConfig& config, std::string& error) {
  // The default file may be missing, since the options can give all that is needed; a file named
  // by option has to open.
  const std::string file = options.FtnConfig.empty() ? std::string(kConfigName) : options.FtnConfig;
  std::ifstream in(file);
  if (!in && !options.FtnConfig.empty()) {
    error = file + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';' || line[start] == '#') continue;
    // For "  HUB 21:1/100" the key starts at 2 and ends at 5, and the value starts at 6. The value
    // runs to the end of the line, so an Origin may have several words. A key alone leaves both
    // positions at npos and gives an empty value.
    const size_t key_end = line.find_first_of(" \t", start);
    const size_t value_start = line.find_first_not_of(" \t", key_end);
    const std::string key = line.substr(start, key_end - start);
    const std::string value = value_start == std::string::npos ? "" : line.substr(value_start);
    if (!Setting(config, key, value, error)) {
      error = file + " line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  // Applied after the file, so that a value given here replaces the one read there.
  for (const auto& [key, value] : options.FtnSettings)
    if (!Setting(config, key, value, error)) return false;
  if (!config.HaveAddress || !config.HaveHub) {
    error = "the board's ADDRESS and the HUB's are needed (vekads.ftn or --address, --hub)";
    return false;
  }
  return true;
}

// What the board already sent or took: the serial of its last MSGID, the contents of the
// advertisements exported or imported, the MSGIDs imported. It lies beside the files of all
// advertisements and is replaced whole, only after a packet is complete.
struct FtnState {
  uint32_t Serial = 0;
  std::set<std::string> Contents;
  std::set<std::string> MsgIds;
};

// The directory part of the ASCII file's path, in DOS form: "C:\VEK\ALL.ASC" gives
// "C:\VEK\VEKFTN.DAT". With no separator find_last_of gives npos, npos + 1 wraps to 0, and the
// bare name is left.
std::string StateName(const ProgramSettingsRecord& settings) {
  const std::string& ascii = settings.AllAdsAsciiPath.str();
  return ascii.substr(0, ascii.find_last_of("\\/:") + 1) + "VEKFTN.DAT";
}

// FNV-1a over the plain fields: the same advertisement, whatever its colours.
std::string ContentKey(const AdvertisementFields& plain) {
  uint64_t hash = 14695981039346656037ull;
  for (const String255& field : plain) {
    // The line end after every field keeps the borders in the hash: "ab", "c" and "a", "bc" would
    // otherwise run together into the same bytes.
    for (const char c : field.str() + '\n') {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The fields without their colour codes, the form ContentKey is meant to be given, so that a
// recoloured copy gets the same key.
AdvertisementFields Plain(const AdvertisementFields& typed) {
  AdvertisementFields plain;
  for (size_t field = 0; field < kAdvertisementFields; ++field)
    plain[field] = StripCodes(typed[field]);
  return plain;
}

// A state file that cannot be read gives an empty state: serial 0, so that Export starts from the
// clock, and no advertisement known yet. Lines with other beginnings are passed over.
FtnState ReadState(const ProgramSettingsRecord& settings) {
  FtnState state;
  std::string bytes;
  if (!ReadSmallFile(StateName(settings), bytes)) return state;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("SERIAL "))
      state.Serial = static_cast<uint32_t>(std::strtoul(line.c_str() + 7, nullptr, 16));
    if (line.starts_with("AD ")) state.Contents.insert(line.substr(3));
    if (line.starts_with("MSGID ")) state.MsgIds.insert(line.substr(6));
  }
  return state;
}

// Writes the lines ReadState looks for, one entry a line. Neither kind of entry can break its
// line: the keys are hex digits, and the MSGIDs went through TypedLine, which turns line ends into
// full stops.
void WriteState(const ProgramSettingsRecord& settings, const FtnState& state) {
  TextFile file;
  file.Assign(StateName(settings));
  file.RewriteInPlace();
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08x", static_cast<unsigned>(state.Serial));
  file.WriteLine(std::string("SERIAL ") + serial);
  for (const std::string& key : state.Contents) file.WriteLine("AD " + key);
  for (const std::string& id : state.MsgIds) file.WriteLine("MSGID " + id);
  file.Close();
}

// Every advertisement of the files, as typed, oldest first; false, with error, after a read
// error.
bool ReadStoredAds(const ProgramSettingsRecord& settings, std::vector<AdvertisementFields>& typed,
                   std::vector<AdvertisementFields>& plain, std::string& error) {
  AllAdvertisementsInput input;
  if (!input.Open(settings, error)) return false;
  AdvertisementReader reader(input.Ascii.Reader(), input.Ansi.Reader());
  StoredAdvertisement ad, newest;
  UnparsedPart part;
  bool any = false;
  for (AdvertisementReader::Item item;
       (item = reader.Next(ad, part)) != AdvertisementReader::Item::kEnd;) {
    if (item != AdvertisementReader::Item::kAdvertisement) continue;
    // Every advertisement is held back until the next one arrives, so that the newest is still in
    // hand after the loop. Only that one can be completed from the file of the last advertisement.
    if (any) {
      typed.push_back(newest.Typed);
      plain.push_back(newest.Plain);
    }
    newest = std::move(ad);
    any = true;
  }
  // Checked before the held one is added, as the end of the loop alone does not tell a read error
  // from the end of the files.
  if (reader.Error() != 0) {
    error = ReadErrorLine(reader, settings);
    return false;
  }
  if (any) {
    std::string last_ad;
    // If the file of the last advertisement cannot be read, the newest stays as the reader gave
    // it.
    if (ReadSmallFile(settings.LastAdAnsiPath, last_ad)) TakeTypedOtherInformation(newest, last_ad);
    typed.push_back(newest.Typed);
    plain.push_back(newest.Plain);
  }
  return true;
}

// The present time in UTC. The C library counts years from 1900 and months from 0, while FtnTime
// holds the full year and months from 1.
FtnTime Now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
          static_cast<uint16_t>(tm.tm_mday),        static_cast<uint16_t>(tm.tm_hour),
          static_cast<uint16_t>(tm.tm_min),         static_cast<uint16_t>(tm.tm_sec)};
}

// Lower-case hex filled with zeros to at least that many digits: 100 in 4 digits is "0064". A
// larger value is not cut.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

bool WriteWhole(const fs::path& path, std::string_view bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the test, so that an error on the last buffered bytes is seen here; a file that
  // could not be opened fails the same test.
  out.flush();
  if (!out) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The BSO names of a node in binkd's outbound of its zone: "00010064".
std::string BsoBase(const FtnAddress& node) {
  return Hex(node.Net, 4) + Hex(node.Node, 4);
}

// The packet into the outbound for the hub: written beside under a name no mailer takes,
// renamed to its .pkt name, then listed in the hub's flow file to be deleted once sent; all
// while the hub's busy file is ours, as binkd and tossers keep it.
bool QueueForHub(const FtnConfig& config, const std::string& name, const std::string& packet,
                 std::string& error) {
  std::error_code code;
  // The packet's path goes into the flow file, which another program reads from a working
  // directory of its own, so it has to be absolute.
  const fs::path outbound = fs::absolute(config.Outbound, code);
  const std::string base = BsoBase(config.Hub);
  const fs::path busy = outbound / (base + ".bsy");
  // O_EXCL makes the test and the taking one step: if the file is there already the open fails,
  // and of two programs at once only one gets it. Its existence is the lock, so the descriptor can
  // be closed at once.
  const int busy_fd = ::open(busy.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
  if (busy_fd < 0) {
    error = busy.string() + ": the hub's outbound is busy (binkd calling it?); try again";
    return false;
  }
  ::close(busy_fd);
  const fs::path beside = outbound / (name + ".tmp");
  const fs::path final_name = outbound / (name + ".pkt");
  bool done = WriteWhole(beside, packet, error);
  // The rename within one directory shows the packet under its .pkt name complete or not at all.
  if (done && ::rename(beside.c_str(), final_name.c_str()) != 0) {
    error = final_name.string() + ": " + std::strerror(errno);
    done = false;
  }
  if (done) {
    // Opened for appending, because the flow file may still list earlier files waiting for the
    // hub.
    std::ofstream flow(outbound / (base + ".flo"), std::ios::app);
    flow << "^" << final_name.string() << "\n";
    flow.flush();
    if (!flow) {
      error = base + ".flo: " + std::strerror(errno);
      done = false;
    }
  }
  if (!done) fs::remove(beside, code);
  // Removed on success and on failure alike; left behind, it would make every later export to this
  // hub stop at the open above.
  fs::remove(busy, code);
  return done;
}

// Sends the advertisements whose content the state does not know yet, all in one packet. The state
// is changed in memory while the packet is built and reaches the disk only once the packet is
// queued.
int Export(const FtnConfig& config, const ProgramSettingsRecord& settings) {
  if (config.Outbound.empty()) return SayError("export needs the OUTBOUND (binkd's, for the hub)");
  if (std::error_code code; !fs::is_directory(config.Outbound, code))
    return SayError(config.Outbound + ": the outbound is no directory");
  std::vector<AdvertisementFields> typed, plain;
  std::string error;
  if (!ReadStoredAds(settings, typed, plain, error)) return SayError(error);
  FtnState state = ReadState(settings);
  const FtnTime now = Now();
  // A serial goes on from the last one, never behind the clock, so that it stays unique even
  // when the state file is lost.
  const uint32_t clock = static_cast<uint32_t>(std::time(nullptr));
  // With a last serial of 1005 and a clock of 1000 the next is 1006; with a last serial of 900 it
  // is 1000.
  uint32_t serial = std::max(state.Serial + 1, clock);
  FtnAdvertisementSender from{config.Address, config.Hub, config.Area, config.Origin};
  FtnPacketHeader header;
  header.Orig = config.Address;
  header.Dest = config.Hub;
  header.Password = config.Password;
  header.Time = now;
  std::string packet = FtnPacketHeaderBytes(header);
  // The packet is named after the first serial of this run, so it has to be taken before the loop
  // counts on: serial 1006 gives "000003ee".
  const std::string name = Hex(serial, 8);
  size_t count = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    const std::string key = ContentKey(plain[i]);
    // The insert tests and records in one step, so an advertisement that stands in the files twice
    // goes out once.
    if (!state.Contents.insert(key).second) continue;
    FtnMessage message;
    message.Orig = config.Address;
    message.Dest = config.Hub;
    message.DateTime = FtnMessageDate(now);
    message.To = "All";
    // The header shows name and subject without colour codes, and AppendFtnMessage cuts them to
    // their field sizes; the body carries the fields whole, as typed.
    message.From = StripCodes(typed[i][kSysopName]);
    message.Subject = StripCodes(typed[i][kBbsName]);
    message.Text = EchoBodyText(AdvertisementEcho(typed[i], from, serial));
    AppendFtnMessage(packet, message);
    state.Serial = serial++;
    ++count;
  }
  // Nothing has touched the disk so far, so the packet begun in memory is simply dropped and the
  // state file stays as it is.
  if (count == 0) {
    SayNote("nothing new to export");
    return 0;
  }
  AppendFtnPacketEnd(packet);
  if (!QueueForHub(config, name, packet, error)) return SayError(error);
  // Written only after the packet is queued: when queueing fails, the old state stands and the
  // next run tries the same advertisements again.
  WriteState(settings, state);
  SayNote(std::to_string(count) + " advertisement(s) in " + name + ".pkt for " +
          FtnAddressText(config.Hub));
  return 0;
}

// Eight hex digits and .pkt in any case, as in "000003ee.pkt", twelve characters in all.
bool IsPacketName(const std::string& name) {
  if (name.size() != 12) return false;
  for (size_t i = 0; i < 8; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return Upper(name.substr(8)) == ".PKT";
}

// An ARCmail bundle: eight hex digits and the day's two letters with one more character.
bool IsBundleName(const std::string& name) {
  if (name.size() != 12 || name[8] != '.') return false;
  for (size_t i = 0; i < 8; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  const std::string day = Upper(name.substr(9, 2));
  constexpr std::string_view kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
  // The last character may be a digit or a letter, so "0123abcd.mo0" and "0123ABCD.TUA" both
  // match.
  return std::find(std::begin(kDays), std::end(kDays), day) != std::end(kDays) &&
         std::isalnum(static_cast<unsigned char>(name[11]));
}

// The files of an ARCmail bundle, unpacked by Debian's unzip into a folder of their own: their
// names without the paths the bundle gives them, none larger than a packet may be (a larger
// one fails unzip's write). False, with why, when unzip cannot open it.
bool UnpackBundle(const fs::path& bundle, const fs::path& into, std::string& why) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Set in the child alone, so the limit holds for unzip and leaves this process's own writes as
    // they were.
    const rlimit limit{kMaxPacketBytes, kMaxPacketBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Input, output and errors go to /dev/null: unzip finds no answer to read and prints nothing
    // among our notes. For the same reason -o overwrites without asking, and -j drops the paths.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("unzip", "unzip", "-j", "-o", "-qq", bundle.c_str(), "-d", into.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    why = std::string("unzip not started: ") + std::strerror(errno);
    return false;
  }
  // 127 is what the child returns when execlp itself came back, that is, when unzip could not be
  // run.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    why = "an ARCmail bundle, and unzip is not installed";
    return false;
  }
  // Exit value 1 is unzip's warning, with the files still unpacked, so it passes. A child ended by
  // a signal, as for a write beyond the size limit, counts as damaged.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    why = "damaged: an ARCmail bundle unzip cannot open";
    return false;
  }
  return true;
}

// The bytes of the packets a file of the inbound holds: itself, or a bundle's; false, with
// why, when they cannot be read.
bool PacketsOf(const fs::path& path, std::vector<std::string>& packets, std::string& why) {
  // The result is read from why at the end, so the caller has to hand it in empty.
  std::error_code code;
  std::vector<fs::path> files;
  fs::path unpacked;
  if (IsBundleName(path.filename().string())) {
    unpacked = path.parent_path() / (".unpack-" + path.filename().string());
    // Clears what an interrupted run may have left, so that no old packet is taken for one of this
    // bundle.
    fs::remove_all(unpacked, code);
    fs::create_directory(unpacked, code);
    if (code) {
      why = unpacked.string() + ": " + code.message();
      return false;
    }
    if (UnpackBundle(path, unpacked, why)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(unpacked, code))
        if (entry.is_regular_file(code) && IsPacketName(entry.path().filename().string()))
          files.push_back(entry.path());
      // A directory is listed in no certain order; sorted, the packets are read by name, the same
      // way on every run.
      std::sort(files.begin(), files.end());
    }
  } else {
    files.push_back(path);
  }
  // A bundle's packets together are held to what one packet may be.
  uintmax_t total = 0;
  for (const fs::path& file : files) {
    const uintmax_t size = fs::file_size(file, code);
    total += code ? 0 : size;
    // Two packets of 20 MiB in one bundle: the first brings the total to 20 and is read, the
    // second to 40, above 32, and stops the loop. With why set, the caller uses none of them.
    if (code || total > kMaxPacketBytes) {
      why = code ? code.message() : "larger than " + std::to_string(kMaxPacketBytes) + " bytes";
      break;
    }
    std::ifstream in(file, std::ios::binary);
    packets.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reached after a failed unpacking or a refused size too, so the folder does not stay in the
  // inbound.
  if (!unpacked.empty()) fs::remove_all(unpacked, code);
  return why.empty();
}

// Into done/ or bad/ of the inbound, under a name not taken there yet: the network's packet
// names recur.
void MovePacket(const fs::path& packet, const std::string& folder, const std::string& why) {
  std::error_code code;
  const fs::path dir = packet.parent_path() / folder;
  fs::create_directories(dir, code);
  fs::path target = dir / packet.filename();
  // If "000003ee.pkt" is taken, ".1" is added to the name, then ".2", until one is free. The name
  // then no longer has the form of a packet.
  for (int n = 1; fs::exists(target, code); ++n)
    target = dir / (packet.filename().string() + "." + std::to_string(n));
  fs::rename(packet, target, code);
  if (!why.empty()) {
    std::ofstream note(target.string() + ".why");
    note << why << "\n";
  }
}

// What one file of the inbound brings, summed over all packets of a bundle.
struct Incoming {
  std::vector<AdvertisementToStore> Store;
  std::vector<std::string> MsgIds;
  size_t Duplicates = 0;
};

// The advertisements of one packet; false, with why, when the whole packet is refused.
bool ReadPacket(const FtnConfig& config, const std::string& bytes, Incoming& incoming,
                std::set<std::string>& contents, std::set<std::string>& msgids, std::string& why) {
  // The sets are the caller's working copies and may hold part of a packet after false, so the
  // caller has to drop them then. The header is checked before any message is read.
  FtnPacketReader reader(bytes);
  FtnPacketHeader header;
  if (!reader.ReadHeader(header, why)) return false;
  if (!(header.Dest == config.Address)) {
    why = "not for this board: addressed to " + FtnAddressText(header.Dest);
    return false;
  }
  if (!(header.Orig == config.Hub)) {
    why = "from " + FtnAddressText(header.Orig) + ", an address not configured";
    return false;
  }
  // Compared without regard to case, on both sides.
  if (Upper(header.Password) != Upper(config.Password)) {
    why = "wrong packet password";
    return false;
  }
  FtnMessage message;
  for (;;) {
    const FtnPacketReader::Item item = reader.Next(message, why);
    if (item == FtnPacketReader::Item::kDamaged) {
      why = "damaged: " + why;
      return false;
    }
    if (item == FtnPacketReader::Item::kEnd) break;
    // The reader has already stepped past such a message, so the rest of the packet can still be
    // read.
    if (message.TooLong) continue;
    const EchoBody body = SplitEchoBody(message.Text);
    if (Upper(body.Area) != config.Area) continue;
    ReceivedAdvertisement ad;
    std::string not_ad;
    // The area may carry other messages too; one that holds no advertisement is passed over and
    // does not refuse the packet.
    if (!ReadAdvertisementEcho(body, ad, not_ad)) continue;
    const std::string key = ContentKey(Plain(ad.Typed));
    // Either match is enough: the MSGID finds the same message again, the key the same content
    // under a new MSGID. As both sets grow below, repeats within one file are caught as well.
    if (msgids.contains(ad.MsgId) || contents.contains(key)) {
      ++incoming.Duplicates;
      continue;
    }
    msgids.insert(ad.MsgId);
    contents.insert(key);
    incoming.MsgIds.push_back(ad.MsgId);
    // The Origin text goes along, or the MSGID when the message has no Origin line.
    incoming.Store.push_back({ad.Typed, ad.Origin.empty() ? ad.MsgId : ad.Origin});
  }
  return true;
}

// Handles the inbound file by file, each accepted or refused whole: a refused one goes to bad/ and
// the next is still tried, without changing the return value.
int Import(const FtnConfig& config, const ProgramSettingsRecord& settings) {
  if (config.Inbound.empty()) return SayError("import needs the INBOUND (binkd's)");
  std::error_code code;
  if (!fs::is_directory(config.Inbound, code))
    return SayError(config.Inbound + ": the inbound is no directory");
  std::vector<fs::path> packets;
  for (const fs::directory_entry& entry : fs::directory_iterator(config.Inbound, code))
    if (entry.is_regular_file(code) && (IsPacketName(entry.path().filename().string()) ||
                                        IsBundleName(entry.path().filename().string())))
      packets.push_back(entry.path());
  std::sort(packets.begin(), packets.end());
  // An empty inbound ends the run quietly, before the advertisement files are read.
  if (packets.empty()) return 0;

  std::vector<AdvertisementFields> typed, plain;
  std::string error;
  if (!ReadStoredAds(settings, typed, plain, error)) return SayError(error);
  FtnState state = ReadState(settings);
  for (const AdvertisementFields& fields : plain) state.Contents.insert(ContentKey(fields));
  for (const fs::path& path : packets) {
    const std::string name = path.filename().string();
    std::string why;
    std::vector<std::string> contents_of;
    PacketsOf(path, contents_of, why);
    Incoming incoming;
    // Copies, so that a file refused halfway leaves the state as it was; they replace it only
    // after the whole file has been read.
    std::set<std::string> contents = state.Contents, msgids = state.MsgIds;
    bool read = why.empty();
    // The first refused packet ends the loop, and what earlier packets of the same bundle brought
    // is dropped with it.
    for (size_t i = 0; read && i < contents_of.size(); ++i)
      read = ReadPacket(config, contents_of[i], incoming, contents, msgids, why);
    if (read) {
      if (!incoming.Store.empty()) {
        AdvertisementFiles files;
        files.Assign(settings);
        files.AllAnsi.Append();
        files.AllAscii.Append();
        files.Log.Append();
        StoreAdvertisements(files, incoming.Store, nullptr);
        // Closed before the state is written, so that the advertisements are in their files before
        // the state counts them as here.
        for (TextFile* file : files.Stored())
          if (file->IsOpen()) file->Close();
      }
      state.Contents = std::move(contents);
      state.MsgIds = std::move(msgids);
      // Written before the packet is moved: if the run ends between the two, the packet is read
      // again next time and its advertisements count as duplicates.
      WriteState(settings, state);
      MovePacket(path, "done", "");
      SayNote(name + ": " + std::to_string(incoming.Store.size()) + " advertisement(s) stored, " +
              std::to_string(incoming.Duplicates) + " already here");
      continue;
    }
    MovePacket(path, "bad", why);
    SayNote(name + ": to bad/: " + why);
  }
  return 0;
}

}  // namespace

// Checks the operand before it reads the configuration; both directions need the two addresses,
// and each asks for its own directory itself.
int RunFtn(const VekadsOptions& options, const ProgramSettingsRecord& settings) {
  if (options.Operands.size() != 1 ||
      (options.Operands[0] != "export" && options.Operands[0] != "import"))
    return SayError("ftn takes export or import");
  FtnConfig config;
  std::string error;
  if (!ReadConfig(options, config, error)) return SayError(error);
  return options.Operands[0] == "export" ? Export(config, settings) : Import(config, settings);
}

}  // namespace vek
