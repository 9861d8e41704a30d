/*
 * Lets the player type one store's decisions, a row for each field, into that store's working
 * copy. The row number ties the screen to the decision: layoutOf turns it into the field's index,
 * kind, limits and columns, and drawing, editing and reading all go by that layout. DecisionForm
 * first waits for Enter and then runs the field loop, in which enter() checks a typed text, stores
 * it and shows it again. End goes back to the caller and Esc quits, from either stage. The
 * forecast key, where there is one, also works in both.
 */
#include "reports/decision_form.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/kit.h"
#include "console/number_readers.h"
#include "console/session_view.h"
#include "platform/scan_codes.h"
#include "records/decision_fields.h"
#include "records/market_state.h"
#include "records/number_format.h"
#include "reports/help.h"

namespace blax {

namespace {

constexpr int kFirstRow = 5;
constexpr int kLastRow = 22;
// A field's index is its row less kFirstRow, so rows and fields must match one to one: rows 5 to
// 22 make 18. A field added to the table needs a row and a label here.
static_assert(kLastRow - kFirstRow + 1 == kDecisionFieldCount);
constexpr int kMaskColumn = 66;
constexpr std::uint8_t kFieldAttribute = 0x0C;

// The row of each decision field, in the field's order, and its text.
constexpr std::array<const char*, kDecisionFieldCount> kLabels = {
    "MARGIN (%) ........ DEPT 1 ...        ",    "................... DEPT 2 ...        ",
    "................... DEPT 3 ...        ",    "................... DEPT 4 ...        ",
    "GOODS ORDERED ($).. DEPT 1 ...      ",      "................... DEPT 2 ...      ",
    "................... DEPT 3 ...      ",      "................... DEPT 4 ...      ",
    "No OF SALE ITEMS .. DEPT 1 ...           ", "................... DEPT 2 ...           ",
    "................... DEPT 3 ...           ", "................... DEPT 4 ...           ",
    "ADVERTISING ($) ..............      ",      "PROMOTIONS AS % OF SALES .....        ",
    "STAFF INCR/DECR(-) DEPT 2 ....         ",   "............. DEPTS 1,3,4 ....         ",
    "BORROW ($) ...................      ",      "REPAY LOAN ($) ...............      ",
};

// How a row is shown, edited and read. Every field ends at column 75 as it is typed, in
// column 8 of LAST and column 65 of CURRENT; reals are shown with their decimals, whole
// numbers in their places.
struct FieldLayout {
  int field;  // index of the decision field
  DecisionKind kind;
  DecisionRange range;
  int editColumn;
  std::string mask;  // 10 characters at column 66
  int submittedColumn;
  int workingColumn;
  const char* label;
};

// The columns are derived so that a field's last character stays put whatever its width. With 6
// places, editing covers columns 70 to 75, LAST 3 to 8 and CURRENT 60 to 65. With 5 places and 1
// decimal, the mask gets underscores at indexes 5 to 9, and the point then replaces the one at
// index 8.
FieldLayout layoutOf(int row) {
  const int field = row - kFirstRow;
  const DecisionKind kind = decisionFields()[static_cast<std::size_t>(field)].kind;
  const DecisionRange range = decisionRange(kind);
  std::string mask(10, ' ');
  for (int i = 10 - range.places; i < 10; ++i) mask[static_cast<std::size_t>(i)] = '_';
  if (range.decimals > 0) mask[static_cast<std::size_t>(9 - range.decimals)] = '.';
  return {field,
          kind,
          range,
          76 - range.places,
          mask,
          9 - range.places,
          kMaskColumn - range.places,
          kLabels[static_cast<std::size_t>(field)]};
}

// F9, and Alt+9 for terminals that keep the function keys for themselves (as Alt+1..Alt+4
// and Alt+0 stand for the store keys).
constexpr std::uint8_t kAlt9 = 128;
constexpr std::uint8_t kForecastKeys[] = {scan::kF9, kAlt9};
bool isForecastKey(std::uint8_t scan) { return scan == scan::kF9 || scan == kAlt9; }

std::string formatValue(const FieldLayout& f, const DecisionValue& v) {
  // Decimals below 0 mark a whole-number field, whose value is in v.whole; otherwise it is in
  // v.real.
  return f.range.decimals < 0 ? formatInteger(v.whole, f.range.places)
                              : formatFixed(v.real, f.range.places, f.range.decimals);
}

void drawForm(Kit& kit, const SessionView& session, const MarketState& market, int s) {
  kit.reportTitle = " DECISION INPUT ";
  kit.drawReportHeader(session);
  drawDecisionLegend(kit);
  kit.write(5, 3, 0x0E, "LAST");
  kit.write(31, 3, 0x0E, "D E C I S I O N S");
  kit.write(60, 3, 0x0E, "CURRENT    INPUT");
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const FieldLayout f = layoutOf(row);
    kit.write(f.submittedColumn, row, 0x07,
              formatValue(f, decisionValue(market.submittedDecisions[s], f.field)));
    kit.write(24, row, 0x07, f.label);
    kit.write(f.workingColumn, row, 0x07,
              formatValue(f, decisionValue(market.workingDecisions[s], f.field)));
    kit.write(kMaskColumn, row, 0x07, f.mask);
  }
}

// The value of the text typed on a row; nullopt when it does not read or is out of range.
std::optional<DecisionValue> readField(const FieldLayout& f, std::string_view text) {
  auto real = [&](std::optional<Real6> r) -> std::optional<DecisionValue> {
    // Exponent notation must not get round the six digits of a money field: a figure of
    // that size would overflow the market computation and end the game.
    if (!r || *r < Real6::fromDouble(f.range.low) || *r > Real6::fromDouble(f.range.high)) {
      return std::nullopt;
    }
    return DecisionValue{*r, 0};
  };
  auto whole = [&](std::optional<std::int16_t> i) -> std::optional<DecisionValue> {
    if (!i || *i < f.range.low || *i > f.range.high) return std::nullopt;
    return DecisionValue{Real6(), *i};
  };
  switch (f.kind) {
    case DecisionKind::kPercent:
      return real(readPercent(text));
    case DecisionKind::kMoney:
      return real(readNonNegativeReal(text));
    case DecisionKind::kCount:
      return whole(readNonNegativeInteger(text));
    case DecisionKind::kStaff:
      return whole(readInteger(text));
  }
  return std::nullopt;
}

// Tests the staff as they would be after the change, with both limits allowed. The message in
// enter() gives them as 1 and 254, so 3 staff with a change of -3 come to 0 and are refused.
bool staffCountValid(int current, std::int16_t pending) {
  const auto count = static_cast<std::int16_t>(current + pending);
  return count >= kFewestStaff && count <= kMostStaff;
}

// Lives for one run of the form. The kit, session, market and forecast are held by reference and
// must outlive it, while the store number is copied at the start, so the form stays with that
// store.
class DecisionForm {
 public:
  DecisionForm(Kit& kit, const SessionView& session, MarketState& market,
               const FormForecast& forecast)
      : kit_(kit),
        session_(session),
        market_(market),
        s_(session.currentStore),
        forecast_(forecast) {}

  // Here the form is shown with no field open. The submitted flag is looked at only after Enter,
  // so a store whose decisions are in can still be viewed and its forecast opened.
  ScreenExit run() {
    draw();
    for (;;) {
      const KeyStroke key = kit_.readKey();
      if (key.scan == scan::kEsc) return ScreenExit::kQuit;
      if (key.scan == scan::kEnd) return ScreenExit::kBack;
      if (key.scan == scan::kEnter) break;
      if (isHelpKey(key)) showHelp(kit_, session_, decisionFormHelp());
      if (isForecastKey(key.scan) && hasForecastKey() && openForecast() == ScreenExit::kQuit) {
        return ScreenExit::kQuit;
      }
    }
    if (session_.decisionsSubmitted[s_]) {
      kit_.showMessage("Your calculations are completed, NO FURTHER INPUT for this period.", true);
      drawDecisionLegend(kit_);
      return ScreenExit::kBack;
    }
    return fieldLoop();
  }

 private:
  ScreenExit fieldLoop() {
    int row = kFirstRow;
    std::string resume;  // what was typed into the field when a forecast opened
    for (;;) {
      const FieldLayout f = layoutOf(row);
      EditOptions options;
      if (hasForecastKey()) options.endKeys = kForecastKeys;
      options.resumeText = resume;
      options.help = [&] { showHelp(kit_, session_, decisionFieldHelp(row)); };
      const EditResult entry = kit_.editLine(0x07, row, f.editColumn, kFieldAttribute, row,
                                             f.editColumn, f.range.places, "", options);
      // Cleared at once, so that text saved for a forecast comes back in its own field only and
      // does not turn up in the next one.
      resume.clear();
      switch (entry.end) {
        case EditEnd::kEsc:
          return ScreenExit::kQuit;
        case EditEnd::kUp:
          // Moving off with an arrow key drops what was typed: the text is not passed to enter(),
          // and the mask is written over it. The rows wrap round, from 5 up to 22 and from 22 down
          // to 5.
          kit_.write(kMaskColumn, row, 0x07, f.mask);
          row = row == kFirstRow ? kLastRow : row - 1;
          break;
        case EditEnd::kDown:
          kit_.write(kMaskColumn, row, 0x07, f.mask);
          row = row == kLastRow ? kFirstRow : row + 1;
          break;
        case EditEnd::kEnd:
          return ScreenExit::kBack;
        case EditEnd::kEnter:
          if (enter(row, entry.text)) row = row == kLastRow ? kFirstRow : row + 1;
          break;
        case EditEnd::kKey:
          if (openForecast() == ScreenExit::kQuit) return ScreenExit::kQuit;
          // The unfinished text has not been stored, so the working copy the forecast starts from
          // does not include it. It is kept here for the next pass, which reopens the same row
          // with it.
          resume = entry.text;
          break;
      }
    }
  }

  bool hasForecastKey() const { return forecast_.switchedOff || forecast_.open; }

  void draw() {
    drawForm(kit_, session_, market_, s_);
    if (!hasForecastKey()) return;
    kit_.write(60, 23, 0x4F, " F9 ");
    kit_.write(64, 23, 0x07, forecast_.switchedOff ? " FORECAST OFF" : " FORECAST");
  }

  // The forecast screen, then the form drawn again; an open field draws itself again when
  // its entry resumes.
  ScreenExit openForecast() {
    // Callers come here only when hasForecastKey() holds, so an empty open means that switchedOff
    // is set. Returning kBack keeps the form running.
    if (!forecast_.open) {
      message("The forecast is switched off for this run.");
      return ScreenExit::kBack;
    }
    const ScreenExit exit = forecast_.open();
    if (exit == ScreenExit::kBack) draw();
    return exit;
  }

  // Handles Enter on `row` with the text typed; true when the entry is accepted.
  bool enter(int row, const std::string& text) {
    const FieldLayout f = layoutOf(row);
    DecisionRecord& working = market_.workingDecisions[s_];
    // Enter on an empty field keeps the working value, and still goes through the staff check
    // below.
    if (!text.empty()) {
      const std::optional<DecisionValue> value = readField(f, text);
      if (!value) {
        message(" INPUT ERROR");
        return false;
      }
      setDecisionValue(working, f.field, *value);
      // Matched by name: if either member were renamed in the field table alone, its pending
      // change would stay unset and the staff check would not see it.
      const std::string_view member = decisionFields()[static_cast<std::size_t>(f.field)].base;
      if (member == "staffChangeDept2") pendingDept2_ = working.staffChangeDept2;
      if (member == "staffChangeDepts134") pendingDepts134_ = working.staffChangeDepts134;
    }
    kit_.write(f.workingColumn, row, 0x07, formatValue(f, decisionValue(working, f.field)));
    kit_.write(kMaskColumn, row, 0x07, f.mask);

    // The check runs at every Enter that gets this far, whichever row it was on. The value is
    // already stored and shown by then; returning false only keeps the cursor on the row.
    const StoreDetailRecord& store = market_.storeRecords[s_];
    if (!staffCountValid(store.staffDept2, pendingDept2_) ||
        !staffCountValid(store.staffDepts134, pendingDepts134_)) {
      message(" ERROR - Staff count outside 1 - 254 range");
      return false;
    }
    return true;
  }

  void message(const char* text) {
    kit_.showMessage(text, true);
    drawDecisionLegend(kit_);
  }

  Kit& kit_;
  const SessionView& session_;
  MarketState& market_;
  int s_;
  const FormForecast& forecast_;
  std::int16_t pendingDept2_ = 0;
  std::int16_t pendingDepts134_ = 0;
};

}  // namespace

void drawDecisionLegend(Kit& kit) {
  // The texts leave gaps that the key labels then fill, so the labels must be written last. The
  // first text is 55 characters long, which is why the second starts at column 56.
  kit.write(1, 25, 0x74, " Use       to START/SAVE/SKIP to Next Field,       End ");
  kit.write(56, 25, 0x74, "Input,       Quit Blax");
  kit.write(6, 25, 0x4F, " \x11\xC4\xD9 ");
  kit.write(46, 25, 0x4F, kEndLabel);
  kit.write(63, 25, 0x4F, kEscLabel);
}

ScreenExit runDecisionForm(Kit& kit, const SessionView& session, MarketState& market,
                           const FormForecast& forecast) {
  if (session.currentStore < 1 || session.currentStore > 4) return ScreenExit::kBack;
  return DecisionForm(kit, session, market, forecast).run();
}

}  // namespace blax
