/*
 * Builds an Excel workbook from exported market areas: a summary sheet per area with the ranking,
 * the charts and the figures behind them, then a sheet of store results and one of decisions.
 * writeWorkbook opens the workbook, makes one Formats that the sheets share, and hands each Sheet
 * to a writer function. The writers place their cells through Sheet, which records widths as it
 * goes, so fitColumns has to come after the last cell. The target file is written by
 * workbook_close at the very end, and that is where write errors show.
 */
#include "export/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "export/debrief.h"
#include "export/decisions_csv.h"
#include "export/workbook_labels.h"
#include "records/field_names.h"

namespace blax {

namespace {

// The formats a workbook shares, one per form of figure, and the headings'.
struct Formats {
  // The formats belong to the workbook, which frees them in workbook_close, so the pointers kept
  // here are borrowed and need no destructor.
  explicit Formats(lxw_workbook* wb) {
    title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 14);
    bold = workbook_add_format(wb);
    format_set_bold(bold);
    heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_text_wrap(heading);
    format_set_align(heading, LXW_ALIGN_VERTICAL_TOP);
    format_set_bottom(heading, LXW_BORDER_THIN);
    internal = workbook_add_format(wb);
    format_set_italic(internal);
    format_set_font_color(internal, 0x606060);
    format_set_font_size(internal, 9);
    // Every CellForm needs an entry: Sheet::number looks its form up with at(), which throws for a
    // missing one. "0.0%" shows the stored value times 100 and "0.0" shows it as it is, so 0.508
    // reads 50.8% and 50.8 reads 50.8.
    const std::pair<CellForm, const char*> kForms[] = {
        {CellForm::kMoney, "#,##0"}, {CellForm::kPercent, "0.0"}, {CellForm::kFraction, "0.0%"},
        {CellForm::kCount, "0"},     {CellForm::kHours, "#,##0"}, {CellForm::kRatio, "0.00"},
        {CellForm::kText, "@"}};
    for (const auto& [form, pattern] : kForms) {
      lxw_format* f = workbook_add_format(wb);
      format_set_num_format(f, pattern);
      figure[form] = f;
    }
  }
  lxw_format* title;
  lxw_format* bold;
  lxw_format* heading;
  lxw_format* internal;
  std::map<CellForm, lxw_format*> figure;
};

// How wide a figure reads in its form, in characters.
std::size_t shownWidth(double v, CellForm form) {
  // The cell will show the fraction times 100, so that is what gets measured, with one character
  // more for the percent sign.
  if (form == CellForm::kFraction) return formatMeasure(v * 100, Measure::kMarketShare).size() + 1;
  if (form == CellForm::kPercent) return formatMeasure(v, Measure::kMarketShare).size();
  if (form == CellForm::kRatio) return formatDecision(v, 2).size();
  if (form == CellForm::kCount) return formatDecision(v, 0).size();
  // Money and hours end up here, since both use the pattern #,##0.
  return formatMeasure(v, Measure::kSales).size();
}

// A sheet written row by row, that keeps how wide each column's content reads so that the
// columns can be made to fit it at the end.
class Sheet {
 public:
  // The formats are held by reference, so the Formats object has to outlive the sheet. The
  // worksheet itself belongs to the workbook.
  Sheet(lxw_workbook* wb, const std::string& name, const Formats& formats)
      : ws_(workbook_add_worksheet(wb, name.c_str())), name_(name), formats_(formats) {}

  lxw_worksheet* ws() const { return ws_; }
  const std::string& name() const { return name_; }
  const Formats& formats() const { return formats_; }

  // `fits`: the column is made wide enough for it (not so for a title running across).
  void text(lxw_row_t row, lxw_col_t col, const std::string& s, lxw_format* f = nullptr,
            bool fits = true) {
    worksheet_write_string(ws_, row, col, s.c_str(), f);
    // A title is left out of the widths, or the long line describing the area would stretch column
    // 0, which also holds the ranks.
    if (fits) grow(col, s.size());
  }
  void number(lxw_row_t row, lxw_col_t col, double v, CellForm form) {
    worksheet_write_number(ws_, row, col, v, formats_.figure.at(form));
    grow(col, shownWidth(v, form));
  }
  // A heading that wraps onto lines of the column's width; the column is made wide enough
  // for its longest word, and for the whole of a short heading.
  void heading(lxw_row_t row, lxw_col_t col, const std::string& s) {
    worksheet_write_string(ws_, row, col, s.c_str(), formats_.heading);
    // word counts the characters since the last space and longest keeps the highest count. "Net
    // worth" gives longest 5 and length 9, so the column asks for the largest of 7, 11 and 8,
    // which is 11.
    std::size_t word = 0, longest = 0;
    for (char c : s) {
      word = c == ' ' ? 0 : word + 1;
      longest = std::max(longest, word);
    }
    // A short heading on one line; a long one over lines of 16 at most. Bold runs wider.
    grow(col, std::max({longest + 2, std::min<std::size_t>(s.size() + 2, 16), std::size_t{8}}));
    // Only the length is kept, because the column may still grow and the number of lines depends
    // on its final width.
    headings_[row][col] = s.size();
  }

  // Sets every column to its widest content, and each heading row high enough for its
  // headings' lines.
  void fitColumns() {
    for (const auto& [col, width] : widths_) {
      // The cap of 60 keeps one long text from taking over the sheet, and the 2 added is slack: a
      // width of 16 gives a column of 18.
      const double w = static_cast<double>(std::min<std::size_t>(width, 60) + 2);
      worksheet_set_column(ws_, col, col, w, nullptr);
    }
    for (const auto& [row, cells] : headings_) {
      std::size_t lines = 1;
      for (const auto& [col, length] : cells) {
        // Lines are counted against the width without the slack, rounded up: a heading of 30
        // characters over 16 gives (30 + 15) / 16 = 2 lines. The floor of 1 rules out a division
        // by zero.
        const std::size_t width = std::max<std::size_t>(widths_[col], 1);
        lines = std::max(lines, (length + width - 1) / width);
      }
      // A line takes 15 points, so a heading row is between 15 and 60 points high.
      worksheet_set_row(ws_, row, 15.0 * static_cast<double>(std::min<std::size_t>(lines, 4)),
                        nullptr);
    }
  }

 private:
  void grow(lxw_col_t col, std::size_t width) {
    // A column not seen before starts at 0, and from there the width can only rise.
    std::size_t& w = widths_[col];
    w = std::max(w, width);
  }

  lxw_worksheet* ws_;
  std::string name_;
  const Formats& formats_;
  std::map<lxw_col_t, std::size_t> widths_;
  // Heading lengths by row, then by column. Rows that are not in here keep their default height.
  std::map<lxw_row_t, std::map<lxw_col_t, std::size_t>> headings_;
};

std::string describe(const AreaExport& a) {
  return std::string("Market area ") + a.market.areaLetter + ": " +
         std::to_string(a.market.storeCount) + " stores, a game of " +
         std::to_string(a.market.gameLength) + " periods, started " +
         isoStamp(a.market.startDate, a.market.startTime);
}

struct ChartSpec {
  Measure measure;
  const char* title;
  const char* axis;
};
// The order decides the layout in writeSummary: entries 0 and 1 share the first row of charts, 2
// and 3 the second, and 4 stands alone in the third.
constexpr std::array<ChartSpec, 5> kCharts = {{
    {Measure::kSales, "Sales", "Dollars"},
    {Measure::kGrossMargin, "Gross margin", "Dollars"},
    {Measure::kNetProfit, "Net profit", "Dollars"},
    {Measure::kNetWorth, "Net worth", "Dollars"},
    {Measure::kMarketShare, "Market share", "Share of the market's sales"},
}};

// A measure as the summary's tables hold it: dollars, or the market share as a fraction
// that the cell's format shows as a percent.
double summaryValue(const StoreDetailRecord& r, Measure m) {
  // The share comes straight from the record as a fraction, to go with the kFraction that
  // summaryForm returns. The two functions have to change together, or the cells show the share on
  // the wrong scale.
  return m == Measure::kMarketShare ? r.marketShare.toDouble() : measureValue(r, m);
}
CellForm summaryForm(Measure m) {
  return m == Measure::kMarketShare ? CellForm::kFraction : CellForm::kMoney;
}

// Indexed by store number minus 1, so the charts can serve four stores at most.
constexpr std::uint8_t kMarks[4] = {LXW_CHART_MARKER_CIRCLE, LXW_CHART_MARKER_SQUARE,
                                    LXW_CHART_MARKER_TRIANGLE, LXW_CHART_MARKER_DIAMOND};

void writeSummary(lxw_workbook* wb, Sheet& sheet, const AreaExport& a, const Debrief& d) {
  const Formats& f = sheet.formats();
  sheet.text(0, 0, describe(a), f.title, false);
  const int played = playedPeriods(d);
  sheet.text(1, 0,
             std::to_string(played) + " of " + std::to_string(d.gameLength) + " periods played; " +
                 (d.finished ? "the game is over." : "the game is not finished."),
             nullptr, false);

  // The ranking.
  sheet.text(3, 0, d.finished ? "Final ranking by net worth" : "Ranking by net worth so far",
             f.bold, false);
  const char* headings[] = {"Rank",       "Store", "Manager",     "Net worth",
                            "Net profit", "Sales", "Market share"};
  for (lxw_col_t c = 0; c < 7; ++c) sheet.heading(4, c, headings[c]);
  // The list holds store numbers in rank order: position 0 becomes rank 1 and is the store named
  // as winner or leader below.
  const std::vector<int> order = debriefRanking(d);
  lxw_row_t row = 5;
  for (std::size_t i = 0; i < order.size(); ++i, ++row) {
    const int s = order[i];
    // Results are indexed by store number, which starts at 1, and the last period supplies the
    // current standing.
    const StoreDetailRecord& r = d.periods.back().results[s];
    sheet.number(row, 0, static_cast<double>(i + 1), CellForm::kCount);
    sheet.number(row, 1, s, CellForm::kCount);
    sheet.text(row, 2, storeName(d, s));
    sheet.number(row, 3, r.netWorth.toDouble(), CellForm::kMoney);
    sheet.number(row, 4, r.netProfit.toDouble(), CellForm::kMoney);
    sheet.number(row, 5, r.totalSales.toDouble(), CellForm::kMoney);
    sheet.number(row, 6, r.marketShare.toDouble(), CellForm::kFraction);
  }
  if (!order.empty()) {
    sheet.text(row + 1, 0,
               std::string(d.finished ? "Winner: store " : "Leading: store ") +
                   std::to_string(order.front()) + ", " + storeName(d, order.front()) + ".",
               f.bold, false);
  }

  // The charts, two to a row, and below them the figures they are drawn from: a table per
  // measure, one under the other, a row per computation and a column per store.
  const lxw_row_t chartTop = row + 3;
  constexpr lxw_row_t kChartRows = 16;
  // Room for three rows of charts, which holds up to six. A seventh entry in kCharts would need a
  // larger factor, or its chart would cover the tables.
  const lxw_row_t firstTable = chartTop + kChartRows * 3 + 1;
  const int stores = d.storeCount;
  const auto rows = static_cast<lxw_row_t>(d.periods.size());
  for (std::size_t k = 0; k < kCharts.size(); ++k) {
    const ChartSpec& spec = kCharts[k];
    constexpr lxw_col_t left = 0;
    // A table takes a title row, a heading row and one row per computation, so two blank rows
    // separate it from the next. With 13 computations the tables start 17 rows apart.
    const lxw_row_t tableTop = firstTable + static_cast<lxw_row_t>(k) * (rows + 4);
    sheet.text(tableTop, left,
               std::string(spec.title) + (spec.measure == Measure::kMarketShare ? " (%)" : " ($)"),
               f.bold, false);
    sheet.heading(tableTop + 1, left, "After period");
    for (int s = 1; s <= stores; ++s) {
      sheet.heading(tableTop + 1, static_cast<lxw_col_t>(left + s), storeLabel(a, s));
    }
    for (lxw_row_t i = 0; i < rows; ++i) {
      const DebriefPeriod& p = d.periods[i];
      const lxw_row_t at = tableTop + 2 + i;
      if (p.period == 0) {
        sheet.text(at, left, "start");
      } else {
        sheet.number(at, left, p.period, CellForm::kCount);
      }
      for (int s = 1; s <= stores; ++s) {
        sheet.number(at, static_cast<lxw_col_t>(left + s), summaryValue(p.results[s], spec.measure),
                     summaryForm(spec.measure));
      }
    }

    lxw_chart* chart = workbook_add_chart(wb, LXW_CHART_LINE);
    for (int s = 1; s <= stores; ++s) {
      // The series starts without ranges and gets them below as row and column numbers. They point
      // at the table cells just written, from tableTop + 2 to tableTop + 1 + rows inclusive, so a
      // change to the table's layout has to be made here too.
      lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
      chart_series_set_categories(series, sheet.name().c_str(), tableTop + 2, left,
                                  tableTop + 1 + rows, left);
      const auto col = static_cast<lxw_col_t>(left + s);
      chart_series_set_values(series, sheet.name().c_str(), tableTop + 2, col, tableTop + 1 + rows,
                              col);
      chart_series_set_name(series, storeLabel(a, s).c_str());
      const DebriefColour c = storeColour(s);
      lxw_chart_line line{};
      // Packed as 0xRRGGBB, the library's colour format: red 255, green 128, blue 0 gives
      // 0xFF8000.
      line.color = static_cast<lxw_color_t>((c.red << 16) | (c.green << 8) | c.blue);
      line.width = 2.25;
      chart_series_set_line(series, &line);
      chart_series_set_marker_type(series, kMarks[s - 1]);
      chart_series_set_marker_size(series, 6);
      lxw_chart_fill fill{};
      fill.color = line.color;
      chart_series_set_marker_fill(series, &fill);
      lxw_chart_line edge{};
      edge.color = line.color;
      chart_series_set_marker_line(series, &edge);
    }
    const std::string title =
        std::string(spec.title) + " per store, market area " + a.market.areaLetter;
    chart_title_set_name(chart, title.c_str());
    chart_axis_set_name(chart->x_axis, "Period (start: the opening computation)");
    chart_axis_set_name(chart->y_axis, spec.axis);
    chart_axis_set_num_format(chart->y_axis,
                              spec.measure == Measure::kMarketShare ? "0%" : "#,##0");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    // The periods under the plot, also where the figures fall below zero.
    chart_axis_set_label_position(chart->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
    lxw_chart_options place{};
    // The right-hand chart is shifted in pixels from column 0 instead of being anchored to a
    // column of its own, so its place does not hang on the column widths. A chart is 480 pixels
    // wide by default, which leaves a gap of 20.
    place.x_offset = static_cast<std::int32_t>((k % 2) * 500);
    place.y_offset = 4;
    worksheet_insert_chart_opt(sheet.ws(), chartTop + static_cast<lxw_row_t>(k / 2) * kChartRows, 0,
                               chart, &place);
  }
  sheet.fitColumns();
  // Printed across a landscape page: the two charts of a row side by side.
  worksheet_set_landscape(sheet.ws());
  // One page wide; the 0 lets the height run to as many pages as needed.
  worksheet_fit_to_pages(sheet.ws(), 1, 0);
}

// The results: a row per store per computation, headed as the reports word the fields, with
// the names blaxsim's CSV gives them in the second heading row.
void writeResults(Sheet& sheet, const AreaExport& a) {
  const Formats& f = sheet.formats();
  // This one list drives both the headings and the values, in the same order, so a column cannot
  // drift away from its heading.
  const auto& fields = recordFields<StoreDetailRecord>();
  const char* keys[] = {"After period", "Period", "Store"};
  const char* names[] = {"computation", "period", "store"};
  for (lxw_col_t c = 0; c < 3; ++c) {
    sheet.heading(0, c, keys[c]);
    sheet.text(1, c, names[c], f.internal);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto col = static_cast<lxw_col_t>(3 + i);
    sheet.heading(0, col, storeFieldLabel(fields[i].name).heading);
    sheet.text(1, col, fields[i].name, f.internal);
  }
  // Row 1 is the second heading row. The counter is raised before each record is written, so the
  // data starts in row 2.
  lxw_row_t row = 1;
  for (const JournalComputation& c : a.line) {
    for (int s = 1; s <= c.state.storeCount; ++s) {
      ++row;
      // The record is turned into its bytes so that each value can be read through its field
      // description, with no list of members to keep up here.
      const auto bytes = storeRecordOf(c.state, s).encode();
      sheet.number(row, 0, c.computation, CellForm::kCount);
      sheet.number(row, 1, c.period, CellForm::kCount);
      sheet.number(row, 2, s, CellForm::kCount);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(3 + i);
        const CellForm form = storeFieldLabel(fields[i].name).form;
        if (fields[i].kind == RecordField::Kind::kChar) {
          sheet.text(row, col, printableText(fieldText(fields[i], bytes)),
                     f.figure.at(CellForm::kText));
        } else {
          sheet.number(row, col, fieldNumber(fields[i], bytes), form);
        }
      }
    }
  }
  // Keeps the two heading rows and the three key columns in view, so the numbers have to follow
  // any change to either.
  worksheet_freeze_panes(sheet.ws(), 2, 3);
  sheet.fitColumns();
}

// The decisions of every period, the same way; the second heading row is the header of
// blaxsim's decisions file.
void writeDecisions(Sheet& sheet, const AreaExport& a) {
  const Formats& f = sheet.formats();
  // The columns follow the order of this list and not that of the record, which is why each value
  // is looked up by name below.
  const auto& names = decisionFieldNames();
  sheet.heading(0, 0, "Period");
  sheet.heading(0, 1, "Store");
  sheet.text(1, 0, "period", f.internal);
  sheet.text(1, 1, "store", f.internal);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto col = static_cast<lxw_col_t>(2 + i);
    sheet.heading(0, col, decisionFieldLabel(names[i]).heading);
    sheet.text(1, col, names[i], f.internal);
  }
  lxw_row_t row = 1;
  for (const JournalComputation& c : a.line) {
    // Other computations, which writeResults does list, get no rows here.
    if (c.kind != "period") continue;
    for (int s = 1; s <= c.state.storeCount; ++s) {
      ++row;
      const auto bytes = submittedDecisionsOf(c.state, s).encode();
      sheet.number(row, 0, c.computation, CellForm::kCount);
      sheet.number(row, 1, s, CellForm::kCount);
      for (std::size_t i = 0; i < names.size(); ++i) {
        for (const RecordField& field : recordFields<DecisionRecord>()) {
          // A name that matches no field of DecisionRecord leaves its cell empty and raises no
          // error.
          if (field.name == names[i]) {
            sheet.number(row, static_cast<lxw_col_t>(2 + i), fieldNumber(field, bytes),
                         decisionFieldLabel(names[i]).form);
          }
        }
      }
    }
  }
  worksheet_freeze_panes(sheet.ws(), 2, 2);
  sheet.fitColumns();
}

}  // namespace

bool writeWorkbook(const std::filesystem::path& file, const std::vector<AreaExport>& areas,
                   std::string& error) {
  lxw_workbook* wb = workbook_new(file.c_str());
  if (wb == nullptr) {
    error = file.string() + ": the workbook cannot be started";
    return false;
  }
  const Formats formats(wb);
  // Tabs appear in the order the sheets are created, so two passes over the areas put all the
  // summaries ahead of the detail sheets.
  for (const AreaExport& a : areas) {
    const std::string name = std::string("Area ") + a.market.areaLetter;
    Sheet summary(wb, name, formats);
    writeSummary(wb, summary, a, debriefOf(a));
  }
  for (const AreaExport& a : areas) {
    const std::string name = std::string("Area ") + a.market.areaLetter;
    Sheet results(wb, name + " results", formats);
    writeResults(results, a);
    Sheet decisions(wb, name + " decisions", formats);
    writeDecisions(decisions, a);
  }
  // workbook_close frees the workbook with its sheets and formats even when it fails, so nothing
  // may touch wb after this.
  if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) {
    error = file.string() + ": " + lxw_strerror(e);
    return false;
  }
  return true;
}

}  // namespace blax
