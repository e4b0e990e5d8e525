// The reader of a store's undo journal on anything a disk may hold: it never reads past what
// it was given, and a journal cut short gives only entries the whole one gives, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/undo_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  const std::vector<vek::JournalEntry> whole = vek::ReadJournalEntries(contents);
  size_t bytes = 0;
  for (const vek::JournalEntry& entry : whole) {
    if (entry.FileName.empty() || entry.Position < 0) std::abort();
    bytes += entry.FileName.size() + entry.Bytes.size();
  }
  if (bytes > size) std::abort();
  const std::vector<vek::JournalEntry> cut = vek::ReadJournalEntries(contents.substr(0, size / 2));
  if (cut.size() > whole.size()) std::abort();
  for (size_t i = 0; i < cut.size(); ++i) {
    if (cut[i].FileName != whole[i].FileName || cut[i].Bytes != whole[i].Bytes) std::abort();
  }
  return 0;
}
