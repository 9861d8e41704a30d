#pragma once
// The class on one screen: every market area of a folder's journal as one web page, for the
// teacher (blaxclass serves it). What the page shows is read into a ClassView; the page, its
// charts and the decisions pages are built from it by pure functions, and the server only
// hands them out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/debrief.h"
#include "export/journal_export.h"

namespace blax {

struct ClassArea {
  AreaExport source;              // as the journal holds it (the workbook is made of it)
  Debrief debrief;                // the market's line of play
  OneBased<bool, 4> committed{};  // the store has committed the period being played
  bool sessionRunning = false;    // a game is playing the market now
};

struct ClassView {
  std::vector<ClassArea> areas;  // in area order, those with a computed period
  // The markets' length as the class was told it (the game's --periods); nullopt: the
  // length is hidden, as the game keeps it.
  std::optional<int> announcedLength;
  std::string lastWritten;  // when the journal last changed, "YYYY-MM-DD HH:MM:SS"; empty: never
  std::string version;      // changes whenever the journal does (the live update compares it)
  std::string problem;      // why the journal cannot be read now; empty when it can
};

// --- Reading the journal ---

// The journal's files as they stand: their sizes and times, which change with every write.
struct JournalStamp {
  bool exists = false;
  bool walExists = false;
  std::int64_t size = 0, walSize = 0;
  std::int64_t mtimeNs = 0, walMtimeNs = 0;
  friend bool operator==(const JournalStamp&, const JournalStamp&) = default;
};
JournalStamp stampOf(const std::filesystem::path& journal);
std::string versionOf(const JournalStamp& stamp);

// Reads the view of the journal at `journal`, opened read-only and defensively (no trigger,
// no view, no untrusted schema, every statement bounded in time). It never writes to the
// folder: with no game writing (no -wal file) the file is read as it stands. A journal that
// is missing or cannot be read gives a view that says why.
ClassView readClassView(const std::filesystem::path& journal, std::optional<int> announcedLength);

// --- Building the page ---

// The text made safe for HTML text and attribute values: & < > " ' escaped, control bytes and
// bytes that are not UTF-8 shown as U+FFFD.
std::string escapeHtml(std::string_view text);

// "3 of 12", "3 of ?": the periods played of the length, as the class may know it. A finished
// market's length is no secret any more.
std::string periodsText(const ClassArea& area, std::optional<int> announcedLength);

// The rank of each store by net worth (1 the highest), index 1..storeCount.
OneBased<int, 4> storeRanks(const Debrief& d);

// A line chart of the measure over the periods, one line per store in the stores' colours,
// as an SVG element; each line carries its figures (data-values) for a reader to check.
std::string chartSvg(const Debrief& d, Measure m);

// The measures the page charts.
inline constexpr std::array<Measure, 4> kClassMeasures = {
    Measure::kSales, Measure::kNetProfit, Measure::kNetWorth, Measure::kMarketShare};

// The part of the page that changes with the journal: every area, and when it was written.
// `query` ends every link ("?token=..." or empty).
std::string classAreasHtml(const ClassView& view, std::string_view query);
// The whole page.
std::string classPageHtml(const ClassView& view, std::string_view query);
// The decisions of every store of an area, period by period; nullopt for an area without a
// market.
std::optional<std::string> classDecisionsHtml(const ClassView& view, char area,
                                              std::string_view query);

// The files the page loads.
std::string classStyleSheet();
std::string_view classScript();

}  // namespace blax
