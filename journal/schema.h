#pragma once
// The journal's tables (docs/journal.md describes them) and their versions. SQLite's
// user_version holds the version of the tables; application_id marks the file as a BLAX
// journal. A later version adds its tables as one more step: a journal of an older version
// is brought up to date step by step when it is opened for writing.

#include <cstdint>
#include <string>

#include "journal/sqlite.h"
#include "records/field_names.h"

namespace blax {

inline constexpr int kJournalVersion = 2;
inline constexpr std::int64_t kJournalApplicationId = 0x424C4158;  // "BLAX"

// A record field as a column: deptSales[2] -> deptSales_2.
std::string columnName(const RecordField& field);

// The decision fields a commit keeps as columns (the record's bookkeeping bytes left out).
const std::vector<const RecordField*>& decisionColumns();

// Runs the steps from `fromVersion` (0 for an empty database) up to kJournalVersion in one
// transaction.
void upgradeJournal(sql::Database& db, int fromVersion);

}  // namespace blax
