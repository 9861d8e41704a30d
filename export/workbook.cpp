/*
 * Fills one worksheet per area and a closing one that ranks the stores, then writes the file. In
 * an area's sheet the results, decisions and net worth blocks are stacked downwards, and the Sheet
 * passed from one to the next carries the current row, so their order in writeWorkbook is their
 * order on the page. The chart refers to cells of the net worth table, whose rows it takes from
 * that same cursor. The ranking is worked out afresh from each area's last computation.
 */
#include "export/workbook.h"

#include <xlsxwriter.h>

#include "export/decisions_csv.h"
#include "game/market_rules.h"
#include "game/ranking.h"
#include "records/field_names.h"

namespace blax {

namespace {

struct Sheet {
  lxw_worksheet* ws;
  lxw_format* bold;
  // Zero-based cursor that text and number write at. They don't move it: the writers step it
  // before each new line, so after a block it stands on the last row written.
  lxw_row_t row = 0;

  void text(lxw_col_t col, const std::string& s, lxw_format* f = nullptr) {
    worksheet_write_string(ws, row, col, s.c_str(), f);
  }
  void number(lxw_col_t col, double v) { worksheet_write_number(ws, row, col, v, nullptr); }
  void heading(const std::string& s) { text(0, s, bold); }
};

std::string describe(const AreaExport& a) {
  std::string time = formatSummaryTime(a.market.startTime);  // " 9:05" or "14:20"
  // Drops the padding of a one-digit hour, so " 9:05" reads "9:05" in the sentence.
  time.erase(0, time.find_first_not_of(' '));
  return std::string("Market area ") + a.market.areaLetter + ": " +
         std::to_string(a.market.storeCount) + " stores, a game of " +
         std::to_string(a.market.gameLength) + " periods, started " +
         formatSummaryDate(a.market.startDate) + " at " + time;
}

void writeResults(Sheet& sheet, const AreaExport& a) {
  sheet.heading("Results");
  ++sheet.row;
  const auto& fields = recordFields<StoreDetailRecord>();
  sheet.text(0, "computation", sheet.bold);
  sheet.text(1, "period", sheet.bold);
  sheet.text(2, "store", sheet.bold);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    sheet.text(static_cast<lxw_col_t>(3 + i), fields[i].name, sheet.bold);
  }
  for (const JournalComputation& c : a.line) {
    for (int s = 1; s <= c.state.storeCount; ++s) {
      ++sheet.row;
      // The record is encoded first because fieldText and fieldNumber read a field out of the
      // encoded bytes, guided by its RecordField description.
      const auto bytes = storeRecordOf(c.state, s).encode();
      sheet.number(0, c.computation);
      sheet.number(1, c.period);
      sheet.number(2, s);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(3 + i);
        if (fields[i].kind == RecordField::Kind::kChar) {
          sheet.text(col, fieldText(fields[i], bytes));
        } else {
          sheet.number(col, fieldNumber(fields[i], bytes));
        }
      }
    }
  }
  // Leaves one empty row before the next block: with the last line on row 10, the next heading
  // goes on row 12.
  sheet.row += 2;
}

void writeDecisions(Sheet& sheet, const AreaExport& a) {
  sheet.heading("Decisions");
  ++sheet.row;
  const auto& names = decisionFieldNames();
  sheet.text(0, "period", sheet.bold);
  sheet.text(1, "store", sheet.bold);
  for (std::size_t i = 0; i < names.size(); ++i) {
    sheet.text(static_cast<lxw_col_t>(2 + i), names[i], sheet.bold);
  }
  for (const JournalComputation& c : a.line) {
    // Computations of another kind get no row here, though they do appear in the results and net
    // worth tables.
    if (c.kind != "period") continue;
    for (int s = 1; s <= c.state.storeCount; ++s) {
      ++sheet.row;
      const auto bytes = submittedDecisionsOf(c.state, s).encode();
      sheet.number(0, c.computation);
      sheet.number(1, s);
      for (std::size_t i = 0; i < names.size(); ++i) {
        // Fields are matched by name, so the columns follow decisionFieldNames() and need not be
        // in the order of the record. A name without a matching field would leave its cell empty.
        for (const RecordField& f : recordFields<DecisionRecord>()) {
          if (f.name == names[i])
            sheet.number(static_cast<lxw_col_t>(2 + i), fieldNumber(f, bytes));
        }
      }
    }
  }
  sheet.row += 2;
}

// A table of net worth by period and store, and the chart drawn from it beside it.
void writeNetWorth(Sheet& sheet, lxw_workbook* wb, const std::string& sheetName,
                   const AreaExport& a) {
  sheet.heading("Net worth");
  ++sheet.row;
  // Kept because the cursor moves on while the table is filled, and the chart needs this row both
  // for its ranges and for its position.
  const lxw_row_t header = sheet.row;
  const int stores = a.market.storeCount;
  sheet.text(0, "after period", sheet.bold);
  for (int s = 1; s <= stores; ++s) {
    sheet.text(static_cast<lxw_col_t>(s), storeLabel(a, s), sheet.bold);
  }
  for (const JournalComputation& c : a.line) {
    ++sheet.row;
    sheet.number(0, c.computation);
    for (int s = 1; s <= stores; ++s) {
      sheet.number(static_cast<lxw_col_t>(s), storeRecordOf(c.state, s).netWorth.toDouble());
    }
  }

  lxw_chart* chart = workbook_add_chart(wb, LXW_CHART_LINE);
  for (int s = 1; s <= stores; ++s) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    // The ranges run from the row under the header to the cursor, which still stands on the last
    // table row: with the header on row 20 and five computations, rows 21 to 25. They find the
    // sheet by name, so sheetName must be the name the worksheet was added under.
    chart_series_set_categories(series, sheetName.c_str(), header + 1, 0, sheet.row, 0);
    chart_series_set_values(series, sheetName.c_str(), header + 1, static_cast<lxw_col_t>(s),
                            sheet.row, static_cast<lxw_col_t>(s));
    chart_series_set_name(series, storeLabel(a, s).c_str());
  }
  const std::string title = std::string("Net worth per store, market area ") + a.market.areaLetter;
  chart_title_set_name(chart, title.c_str());
  chart_axis_set_name(chart->x_axis, "Period");
  chart_axis_set_name(chart->y_axis, "Net worth ($)");
  // The table fills columns 0 to stores, so one column stays free before the chart: with 4 stores
  // it starts in column 6.
  worksheet_insert_chart(sheet.ws, header, static_cast<lxw_col_t>(stores + 2), chart);
}

void writeRanking(Sheet& sheet, const std::vector<AreaExport>& areas) {
  const char* headings[] = {"area",      "rank",           "store",       "manager",
                            "net worth", "periods played", "game length", "finished"};
  for (lxw_col_t c = 0; c < 8; ++c) sheet.text(c, headings[c], sheet.bold);
  for (const AreaExport& a : areas) {
    // Needs at least one computation in the area's line, since back() has no meaning on an empty
    // vector.
    const JournalComputation& last = a.line.back();
    MarketState m;
    loadSnapshot(last.state, m);
    const Ranking ranking = rankStores(m, a.market.storeCount);
    for (int r = 1; r <= a.market.storeCount; ++r) {
      ++sheet.row;
      // rankOrder and rankNetWorth are indexed by rank and managers by store number, both counted
      // from 1.
      const int store = ranking.rankOrder[static_cast<std::size_t>(r)];
      sheet.text(0, std::string(1, a.market.areaLetter));
      sheet.number(1, r);
      sheet.number(2, store);
      sheet.text(3, a.market.managers[static_cast<std::size_t>(store)]);
      sheet.number(4, ranking.rankNetWorth[static_cast<std::size_t>(r)].toDouble());
      sheet.number(5, last.computation);
      sheet.number(6, a.market.gameLength);
      sheet.text(7, last.gameFinished ? "yes" : "no");
    }
  }
}

}  // namespace

bool writeWorkbook(const std::filesystem::path& file, const std::vector<AreaExport>& areas,
                   std::string& error) {
  lxw_workbook* wb = workbook_new(file.c_str());
  if (wb == nullptr) {
    error = file.string() + ": the workbook cannot be started";
    return false;
  }
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  for (const AreaExport& a : areas) {
    const std::string name = std::string("Area ") + a.market.areaLetter;
    Sheet sheet{workbook_add_worksheet(wb, name.c_str()), bold};
    sheet.text(0, describe(a), bold);
    // The description stands on row 0 and row 1 stays empty.
    sheet.row = 2;
    writeResults(sheet, a);
    writeDecisions(sheet, a);
    writeNetWorth(sheet, wb, name, a);
  }
  Sheet ranking{workbook_add_worksheet(wb, "Ranking"), bold};
  writeRanking(ranking, areas);
  // libxlsxwriter assembles and writes the file only on closing, so a path that cannot be written
  // shows up here. The call also frees the workbook, even when it fails, so wb must not be used
  // afterwards.
  if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) {
    error = file.string() + ": " + lxw_strerror(e);
    return false;
  }
  return true;
}

}  // namespace blax
