#pragma once
// The journal's tables (docs/journal.md describes them) and their versions. SQLite's
// user_version holds the version of the tables; application_id marks the file as a BLAX
// journal. A later version adds its tables as one more step: a journal of an older version
// is brought up to date step by step when it is opened for writing.

#include <cstdint>
#include <string>
#include <vector>

#include "journal/sqlite.h"
#include "records/field_names.h"

namespace blax {

inline constexpr int kJournalVersion = 3;
inline constexpr std::int64_t kJournalApplicationId = 0x424C4158;  // "BLAX"

// A record field as a column: deptSales[2] -> deptSales_2.
std::string columnName(const RecordField& field);

// The decision fields a commit keeps as columns (the record's bookkeeping bytes left out).
const std::vector<const RecordField*>& decisionColumns();

// Runs the steps from `fromVersion` (0 for an empty database) up to `toVersion` in one
// transaction. A journal is always made by the same steps, so that a new one and one brought
// up to date hold the same tables to the letter.
void upgradeJournal(sql::Database& db, int fromVersion, int toVersion = kJournalVersion);

// Empty when the database holds exactly the tables, columns and indexes of a journal of
// `version` (1..kJournalVersion) and nothing else (no trigger, no view, no table of its own);
// otherwise what differs first, as "unknown trigger t" or "table markets differs".
std::string schemaDifference(sql::Database& db, int version);

}  // namespace blax
