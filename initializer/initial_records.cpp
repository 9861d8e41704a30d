/*
 * Builds in memory the bytes of the five files of an unused filebase; nothing goes to disk here.
 * One log record takes the stamp, then one pass over the seven areas adds 28 records each to the
 * summary, detail and decision files, and a second pass adds the 42 history records.
 */
#include "initializer/initial_records.h"

#include "filebase/filebase.h"
#include "records/records.h"

namespace blax {
namespace {

template <class Record>
void append(std::vector<std::uint8_t>& out, const Record& r) {
  auto bytes = r.encode();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

char areaLetter(int areaIndex) { return static_cast<char>('A' + areaIndex); }

}  // namespace

std::array<InitialFile, 5> initialFilebase(const StartupStamp& stamp) {
  // The loops below append by position in this list, files[1] to files[4], so a change of order
  // here must be made there too.
  std::array<InitialFile, 5> files{{
      {kSystemLogFile, "SYSTEM LOG      ", {}},
      {kActivitySummaryFile, "ACTIVITY SUMMARY", {}},
      {kStoreDetailFile, "DETAIL RECORDS  ", {}},
      {kHistoryFile, "SUMMARY/HISTORY ", {}},
      {kDecisionFile, "DECISION RECORDS", {}},
  }};

  SystemLogRecord log;
  log.logDate.assign(stamp.date());
  log.logTime.assign(stamp.logTime());
  log.lastAreaLetter = 'A';
  log.reserved15.assign("A00");
  log.lastGameKey.assign("A00");
  append(files[0].bytes, log);

  // The number runs on across areas: slot 3 of area C gets 2 * 4 + 3 = 11, and the last slot gets
  // 28.
  int counter = 1;
  for (int area = 0; area < 7; ++area) {
    for (int slot = 1; slot <= 4; ++slot, ++counter) {
      ActivitySummaryRecord a;
      a.areaLetter = areaLetter(area);
      a.storeNumber = static_cast<std::uint8_t>(slot);
      a.startDate.assign("000000");
      a.startTime.assign("0000");
      a.managerName.assign(" ");
      a.reserved40.assign(" ");
      a.gameFinished = 'N';
      a.winner = 'N';
      a.lastPlayedDate.assign("000000");
      a.lastPlayedTime.assign("0000");
      append(files[1].bytes, a);

      StoreDetailRecord d;
      d.recordNumber = static_cast<std::uint8_t>(counter);
      d.areaLetter = areaLetter(area);
      d.storeNumber = static_cast<std::uint8_t>(slot);
      append(files[2].bytes, d);

      DecisionRecord r;
      r.recordNumber = static_cast<std::uint8_t>(counter);
      r.areaLetter = areaLetter(area);
      r.storeNumber = static_cast<std::uint8_t>(slot);
      append(files[4].bytes, r);
    }
  }
  // Six records an area here, so numbering starts again at 1 and reaches 42; area B begins at 7.
  counter = 1;
  for (int area = 0; area < 7; ++area) {
    for (int slot = 1; slot <= 6; ++slot, ++counter) {
      HistoryRecord h;
      h.recordNumber = static_cast<std::uint8_t>(counter);
      h.areaLetter = areaLetter(area);
      append(files[3].bytes, h);
    }
  }
  return files;
}

}  // namespace blax
