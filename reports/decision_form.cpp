/*
 * Lets the player type one store's decisions into its working record, one field per screen row
 * from 5 to 22. A constant table gives each row its columns, mask and reader, while valueOf and
 * store map the same row numbers to record fields, so all three have to change together. The form
 * first shows a view that waits for Enter, then edits one row at a time and passes the text to
 * enter, which reads, stores and redraws it and checks the staff counts. The submitted record is
 * only displayed.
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
#include "records/market_state.h"
#include "reports/help.h"
#include "reports/number_format.h"

namespace blax {

namespace {

constexpr int kFirstRow = 5;
constexpr int kLastRow = 22;
constexpr int kMaskColumn = 66;
constexpr std::uint8_t kFieldAttribute = 0x0C;
// The most a six-character money field holds.
const Real6 kMaxMoney = Real6(999999);

// Chooses the parser in readField. Formatting does not look at it: formatValue goes by decimals,
// so a new field has to set both consistently.
enum class Reader { kPercent, kNonNegativeReal, kNonNegativeInteger, kInteger };

// How each row is shown, edited and read. Reals are shown as `width`.`decimals`, integers
// in `width` places.
struct FieldLayout {
  int editColumn;
  int editWidth;
  const char* mask;  // 10 characters at column 66
  Reader reader;
  int submittedColumn;
  int workingColumn;
  int valueWidth;
  int decimals;  // -1: an integer field
  const char* label;
};

// The mask starts at column 66, so its six blanks put the first underscore at column 72, the edit
// column, and the four places end at 75. Mask, edit column and edit width have to change together
// or typed text misses its mask. In all four layouts the submitted value ends at column 8 and the
// working value at column 65, which keeps the figures right-aligned.
constexpr FieldLayout kPercentField(const char* label) {
  return {72, 4, "      __._", Reader::kPercent, 5, 62, 4, 1, label};
}
constexpr FieldLayout kMoneyField(const char* label) {
  return {70, 6, "    ______", Reader::kNonNegativeReal, 3, 60, 6, 0, label};
}
constexpr FieldLayout kSaleItemsField(const char* label) {
  return {75, 1, "         _", Reader::kNonNegativeInteger, 8, 65, 1, -1, label};
}
// Takes the signed reader because a staff change may be a reduction; the three places hold an
// entry such as -12.
constexpr FieldLayout kStaffField(const char* label) {
  return {73, 3, "       ___", Reader::kInteger, 6, 63, 3, -1, label};
}

// Indexed by row - 5.
constexpr std::array<FieldLayout, 18> kFieldTable = {{
    kPercentField("MARGIN (%) ........ DEPT 1 ...        "),
    kPercentField("................... DEPT 2 ...        "),
    kPercentField("................... DEPT 3 ...        "),
    kPercentField("................... DEPT 4 ...        "),
    kMoneyField("GOODS ORDERED ($).. DEPT 1 ...      "),
    kMoneyField("................... DEPT 2 ...      "),
    kMoneyField("................... DEPT 3 ...      "),
    kMoneyField("................... DEPT 4 ...      "),
    kSaleItemsField("No OF SALE ITEMS .. DEPT 1 ...           "),
    kSaleItemsField("................... DEPT 2 ...           "),
    kSaleItemsField("................... DEPT 3 ...           "),
    kSaleItemsField("................... DEPT 4 ...           "),
    kMoneyField("ADVERTISING ($) ..............      "),
    kPercentField("PROMOTIONS AS % OF SALES .....        "),
    kStaffField("STAFF INCR/DECR(-) DEPT 2 ....         "),
    kStaffField("............. DEPTS 1,3,4 ....         "),
    kMoneyField("BORROW ($) ...................      "),
    kMoneyField("REPAY LOAN ($) ...............      "),
}};

// The row must be 5 to 22. There is no range check, and a smaller row would become a huge unsigned
// index.
const FieldLayout& layoutOf(int row) { return kFieldTable[static_cast<std::size_t>(row - 5)]; }

// F9, and Alt+9 for terminals that keep the function keys for themselves (as Alt+1..Alt+4
// and Alt+0 stand for the store keys).
constexpr std::uint8_t kAlt9 = 128;
// The line editor gets this list to know which keys end an edit, while isForecastKey tests the
// same keys before editing starts, so a key added to one belongs in the other.
constexpr std::uint8_t kForecastKeys[] = {scan::kF9, kAlt9};
bool isForecastKey(std::uint8_t scan) { return scan == scan::kF9 || scan == kAlt9; }

// The record field a row edits, as a number for display.
struct FieldValue {
  // Just one of the two members counts for a given row, depending on whether it is a real or an
  // integer field; the other is ignored.
  Real6 real;
  int integer = 0;
};

// The department arrays are used from index 1, so each block of four rows subtracts the row before
// it: row 10 is goodsOrdered[2] and row 16 is saleItems[4]. Any row above 21 falls through to
// repayLoan.
FieldValue valueOf(const DecisionRecord& d, int row) {
  FieldValue v;
  if (row <= 8)
    v.real = d.marginPercent[row - 4];
  else if (row <= 12)
    v.real = d.goodsOrdered[row - 8];
  else if (row <= 16)
    v.integer = d.saleItems[row - 12];
  else if (row == 17)
    v.real = d.advertising;
  else if (row == 18)
    v.real = d.promotionsPercent;
  else if (row == 19)
    v.integer = d.staffChangeDept2;
  else if (row == 20)
    v.integer = d.staffChangeDepts134;
  else if (row == 21)
    v.real = d.borrow;
  else
    v.real = d.repayLoan;
  return v;
}

// The inverse of valueOf, with the same chain of row ranges. If the two differed, enter would
// store a value in one field and redraw the row from another.
void store(DecisionRecord& d, int row, const FieldValue& v) {
  // Loses nothing for values from readField, whose integers were read as 16-bit numbers to begin
  // with.
  const auto integer = static_cast<std::int16_t>(v.integer);
  if (row <= 8)
    d.marginPercent[row - 4] = v.real;
  else if (row <= 12)
    d.goodsOrdered[row - 8] = v.real;
  else if (row <= 16)
    d.saleItems[row - 12] = static_cast<std::uint8_t>(integer);
  else if (row == 17)
    d.advertising = v.real;
  else if (row == 18)
    d.promotionsPercent = v.real;
  else if (row == 19)
    d.staffChangeDept2 = integer;
  else if (row == 20)
    d.staffChangeDepts134 = integer;
  else if (row == 21)
    d.borrow = v.real;
  else
    d.repayLoan = v.real;
}

// A negative decimals value marks an integer field and selects v.integer; zero is still a real,
// printed without a fraction, as the money fields are.
std::string formatValue(const FieldLayout& f, const FieldValue& v) {
  return f.decimals < 0 ? formatInteger(v.integer, f.valueWidth)
                        : formatFixed(v.real, f.valueWidth, f.decimals);
}

void drawForm(Kit& kit, const SessionView& session, const MarketState& market, int s) {
  kit.reportTitle = " DECISION INPUT ";
  kit.drawReportHeader(session);
  drawDecisionLegend(kit);
  kit.write(5, 3, 0x0E, "LAST");
  kit.write(31, 3, 0x0E, "D E C I S I O N S");
  kit.write(60, 3, 0x0E, "CURRENT    INPUT");
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const FieldLayout& f = layoutOf(row);
    kit.write(f.submittedColumn, row, 0x07,
              formatValue(f, valueOf(market.submittedDecisions[s], row)));
    // The trailing blanks in each label run up to the column where the working value starts, so a
    // changed label has to keep its length.
    kit.write(24, row, 0x07, f.label);
    kit.write(f.workingColumn, row, 0x07, formatValue(f, valueOf(market.workingDecisions[s], row)));
    kit.write(kMaskColumn, row, 0x07, f.mask);
  }
}

// The value of the text typed on a row; nullopt when it does not read or is out of range.
std::optional<FieldValue> readField(Reader reader, std::string_view text) {
  // These two wrappers turn a failed read into nullopt and put a good one in the member that
  // valueOf and store use for that kind of row.
  auto real = [](std::optional<Real6> r) -> std::optional<FieldValue> {
    if (!r) return std::nullopt;
    return FieldValue{*r, 0};
  };
  auto whole = [](std::optional<std::int16_t> i) -> std::optional<FieldValue> {
    if (!i) return std::nullopt;
    return FieldValue{Real6(), *i};
  };
  switch (reader) {
    case Reader::kPercent:
      return real(readPercent(text));
    case Reader::kNonNegativeReal: {
      const std::optional<Real6> money = readNonNegativeReal(text);
      // Exponent notation must not get round the six digits of a money field: a figure of
      // that size would overflow the market computation and end the game.
      if (money && *money > kMaxMoney) return std::nullopt;
      return real(money);
    }
    case Reader::kNonNegativeInteger:
      return whole(readNonNegativeInteger(text));
    case Reader::kInteger:
      return whole(readInteger(text));
  }
  // Reached just for a value outside the enumeration, which then counts as unreadable input.
  return std::nullopt;
}

// Checks the staff count as it would be after the change: 10 with a change of -9 gives 1 and
// passes, while -10 gives 0 and fails.
bool staffCountValid(int current, std::int16_t pending) {
  // The sum is cut to 16 bits before the test. With 200 on the staff and a change of 32767 it
  // wraps to -32569, which fails like any count below 1.
  const auto count = static_cast<std::int16_t>(current + pending);
  return count >= 1 && count <= 254;
}

class DecisionForm {
 public:
  DecisionForm(Kit& kit, const SessionView& session, MarketState& market,
               const FormForecast& forecast)
      : kit_(kit),
        session_(session),
        market_(market),
        s_(session.currentStore),
        forecast_(forecast) {}

  // Keys other than those tested here are ignored, so nothing can be edited until Enter. Help and
  // the forecast return to this loop unless the forecast was left with a quit.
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
    // Tested after Enter rather than on opening, so a submitted store can still be viewed and its
    // forecast opened.
    if (session_.decisionsSubmitted[s_]) {
      kit_.showMessage("Your calculations are completed, NO FURTHER INPUT for this period.", true);
      drawDecisionLegend(kit_);
      return ScreenExit::kBack;
    }
    return fieldLoop();
  }

 private:
  // Edits one row per pass. Text reaches the record through Enter alone: the arrows, End and Esc
  // drop what was typed.
  ScreenExit fieldLoop() {
    int row = kFirstRow;
    std::string resume;  // what was typed into the field when a forecast opened
    for (;;) {
      const FieldLayout& f = layoutOf(row);
      EditOptions options;
      // Without a forecast key the editor gets no extra end keys from here, so the kKey case below
      // belongs to the forecast alone.
      if (hasForecastKey()) options.endKeys = kForecastKeys;
      options.resumeText = resume;
      options.help = [&] { showHelp(kit_, session_, decisionFieldHelp(row)); };
      const EditResult entry = kit_.editLine(0x07, row, f.editColumn, kFieldAttribute, row,
                                             f.editColumn, f.editWidth, "", options);
      // Cleared after each edit so that the saved text returns just once, in the edit right after
      // a forecast, and not in the next field.
      resume.clear();
      switch (entry.end) {
        case EditEnd::kEsc:
          return ScreenExit::kQuit;
        case EditEnd::kUp:
          // Puts the blank mask back over the abandoned text before moving on; row 5 wraps to row
          // 22.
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
          // A refused entry leaves row unchanged, so the same field opens again, this time empty.
          if (enter(row, entry.text)) row = row == kLastRow ? kFirstRow : row + 1;
          break;
        case EditEnd::kKey:
          if (openForecast() == ScreenExit::kQuit) return ScreenExit::kQuit;
          // Kept also when the forecast is switched off and the key brought up just a message.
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
    // Callers have checked hasForecastKey, so a missing function here means the forecast is
    // switched off. Returning kBack keeps the form running.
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
    const FieldLayout& f = layoutOf(row);
    DecisionRecord& working = market_.workingDecisions[s_];
    // Enter on an empty field keeps the stored value and still goes through the redraw and the
    // staff check, which is how a field is skipped.
    if (!text.empty()) {
      const std::optional<FieldValue> value = readField(f.reader, text);
      if (!value) {
        message(" INPUT ERROR");
        return false;
      }
      store(working, row, *value);
      if (row == 19) pendingDept2_ = working.staffChangeDept2;
      if (row == 20) pendingDepts134_ = working.staffChangeDepts134;
    }
    kit_.write(f.workingColumn, row, 0x07, formatValue(f, valueOf(working, row)));
    kit_.write(kMaskColumn, row, 0x07, f.mask);

    // Tested after Enter on every row, not just the two staff rows, and for both staff groups, so
    // a false result holds the cursor on whichever row was entered.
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
  // A reference, like the kit, session and market, so the caller's objects must outlive run. The
  // default argument of runDecisionForm does, since it lasts until the end of the calling
  // expression.
  const FormForecast& forecast_;
  // Zero until a value is entered on row 19 in this run of the form, then the same as the stored
  // change; the next member does this for row 20.
  std::int16_t pendingDept2_ = 0;
  std::int16_t pendingDepts134_ = 0;
};

}  // namespace

// The sentence is written first with gaps, and the key labels are then written into them at
// columns 6, 46 and 63. Reversing the order would blank the labels out.
void drawDecisionLegend(Kit& kit) {
  kit.write(1, 25, 0x74, " Use       to START/SAVE/SKIP to Next Field,       End ");
  kit.write(56, 25, 0x74, "Input,       Quit Blax");
  kit.write(6, 25, 0x4F, " \x11\xC4\xD9 ");
  kit.write(46, 25, 0x4F, kEndLabel);
  kit.write(63, 25, 0x4F, kEscLabel);
}

ScreenExit runDecisionForm(Kit& kit, const SessionView& session, MarketState& market,
                           const FormForecast& forecast) {
  // The store number indexes the decision and staff records directly, so a number outside 1 to 4
  // returns before the form is built.
  if (session.currentStore < 1 || session.currentStore > 4) return ScreenExit::kBack;
  return DecisionForm(kit, session, market, forecast).run();
}

}  // namespace blax
