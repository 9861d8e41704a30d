// What the help pages say. Each page is a list of lines in the order of its rows; a test
// holds every page to the rows and columns it has.

#include <string>
#include <string_view>
#include <utility>

#include "records/decision_fields.h"
#include "reports/help.h"

namespace blax {

namespace {

using Kind = HelpLine::Kind;

// The text is copied into the line, so a caller may pass a string that is about to go away, as
// decisionFieldHelp does with a heading built for one call.
HelpLine heading(std::string_view text) { return {Kind::kHeading, {}, std::string(text)}; }
HelpLine text(std::string_view text) { return {Kind::kText, {}, std::string(text)}; }
// Only the text is copied. The cap is kept as a string_view, so it must outlive the page: pass a
// literal, not a string put together on the spot. An empty cap makes the line go on with the key
// above.
HelpLine key(std::string_view cap, std::string_view text) {
  return {Kind::kKey, cap, std::string(text)};
}
// The same lifetime rule as for a key's cap holds for the word: the line refers to it and does not
// own it.
HelpLine term(std::string_view word, std::string_view text) {
  return {Kind::kTerm, word, std::string(text)};
}

// "0 to 99.9": the range of a decision field.
std::string rangeOf(const DecisionField& field) {
  // The bounds are read from the rules of the field's kind, so the ranges on the help pages follow
  // a change there without an edit here.
  const DecisionRange range = decisionRange(field.kind);
  return decisionBoundText(range.low) + " to " + decisionBoundText(range.high);
}

// The form's keys while a field is open.
constexpr int kFormTermWidth = 9;
// Eight lines shared by the form's page and every field's page. A line added here lengthens all of
// those pages, and the longest field page has only two rows to spare.
std::vector<HelpLine> formKeys() {
  // The blanks after \x18 and \x19 belong to the caps and also end the escapes: a hex digit
  // standing directly after one would be read as part of it.
  return {
      key(" ENTER ", "take the value typed and go to the next field; an empty field"),
      key("", "keeps its value (SKIP)"),
      key(" \x18  \x19 ", "the field above or below; what was typed is dropped"),
      key(" BKSP ", "rub out the last character;  DEL: start the field again"),
      key(" END ", "leave the form; every value taken stays"),
      key(" F9 ", "forecast: what the CURRENT column would bring (Alt+9)"),
      key(" ESC ", "quit the game (it asks first)"),
      key(" ? ", "this help, for the field being typed in"),
  };
}

void append(std::vector<HelpLine>& to, std::vector<HelpLine> lines) {
  // `lines` is this function's own copy, or was moved in by the caller, so its strings can be
  // moved on instead of copied.
  for (HelpLine& line : lines) to.push_back(std::move(line));
}

// What a form field's page says of it, before the rules every field shares.
struct FieldHelp {
  // An owned string, since a department's heading is put together at run time from the title and
  // the department's number.
  std::string heading;
  std::vector<HelpLine> lines;
};

// The four department fields of a member share their text; the heading names the department.
std::string departmentHeading(std::string_view title, const DecisionField& field) {
  // The element is printed as it stands, with nothing added to it.
  return std::string(title) + "  -  DEPARTMENT " + std::to_string(field.element);
}

// Picks the text by the field's member name, except for staff, which goes by kind. A name that
// matches nothing raises no error: the field then gets the short page at the end, so renaming a
// member means changing its string here too. At most seven lines come back, which the caller's
// page has room for.
FieldHelp fieldHelp(const DecisionField& field) {
  const std::string_view member = field.base;
  if (member == "marginPercent") {
    // The percentage is of the selling price, not of the cost: at 40 the cost is 60 % of the
    // price, so $60 / 0.60 = $100. Adding 40 % to the cost would give only $84.
    return {departmentHeading("MARGIN (%)", field),
            {
                text("The gross margin on the department's goods: the share of the selling"),
                text("price that is not the goods' cost. At 40 goods that cost $60 sell for $100."),
                text("A higher margin earns more on each sale but makes the store dearer than"),
                text("the market's average, and customers go to the cheaper stores; far above it"),
                text("a department sells almost nothing. A lower margin wins customers."),
                heading("UNIT AND RANGE"),
                text("Percent, " + rangeOf(field) +
                     ", typed as 40, 40.5 or 4.5 (one decimal at most)."),
            }};
  }
  if (member == "goodsOrdered") {
    // Only the bounds come from the field; the words about whole dollars and the decimal point are
    // fixed text and have to be kept in step with what the form accepts.
    return {departmentHeading("GOODS ORDERED ($)", field),
            {
                text("The goods bought for the department this period, at cost. With the stock"),
                text("left over they are what the department can sell. Too little: customers"),
                text("find empty shelves (STOCK OUTS on the general report) and buy elsewhere."),
                text("Too much: the excess is marked down every period (MARKETING LOSS), and the"),
                text("cash is tied up in stock. The goods are paid for in the same period."),
                heading("UNIT AND RANGE"),
                text("Dollars, " + rangeOf(field) +
                     ", typed as whole dollars (a decimal point is allowed)."),
            }};
  }
  if (member == "saleItems") {
    // "One digit" is fixed text while the range is looked up, so an upper bound above 9 would make
    // this line contradict itself.
    return {departmentHeading("No OF SALE ITEMS", field),
            {
                text("Goods offered below the regular price this period. They bring customers"),
                text("to the department and, all departments' items together, to the whole"),
                text("store; every item costs a share of the department's gross margin, so a"),
                text("few items pay and many do not."),
                heading("UNIT AND RANGE"),
                text("A count, one digit " + rangeOf(field) +
                     ": typing it takes it at once, without Enter."),
            }};
  }
  if (member == "advertising") {
    // One field serves the whole store, so the heading is a plain title without a department
    // number.
    return {"ADVERTISING ($)",
            {
                text("The money spent on advertising the store this period. More advertising"),
                text("brings more customers to every department, less and less for each extra"),
                text("dollar; beyond a point it brings no more. It is paid in the period."),
                heading("UNIT AND RANGE"),
                text("Dollars, " + rangeOf(field) + "."),
            }};
  }
  if (member == "promotionsPercent") {
    // The examples carry the meaning of the unit: 1.5 is one and a half percent, $1.50 of every
    // $100 sold, not a fraction of 1.
    return {"PROMOTIONS AS % OF SALES",
            {
                text("Promotions (displays, events, coupons) for the whole store, budgeted as a"),
                text("share of the period's sales: 1.5 spends $1.50 of every $100 sold. They"),
                text("bring customers to every department, less for each extra percent, and"),
                text("nothing more beyond a point; the cost grows with the sales all the same."),
                heading("UNIT AND RANGE"),
                text("Percent of sales, " + rangeOf(field) + ", typed as 2, 2.5 or 12.5."),
            }};
  }
  if (field.kind == DecisionKind::kStaff) {
    // Both staff fields arrive here by kind, and the name tells them apart. A staff field with
    // another name would get the text of the shared pool.
    const bool dept2 = member == "staffChangeDept2";
    // The lines start empty and are filled below, because the two staff groups differ in their
    // explanation and share only the closing lines on unit and range.
    FieldHelp help{dept2 ? "STAFF INCR/DECR(-)  -  DEPARTMENT 2"
                         : "STAFF INCR/DECR(-)  -  DEPARTMENTS 1, 3 AND 4",
                   {}};
    if (dept2) {
      help.lines = {
          text("Staff added to department 2 (a minus sign: staff let go). Department 2 has"),
          text("staff of its own; too few make customers wait, and they buy less in the same"),
          text("period; idle staff are paid for a minimum of hours all the same."),
      };
    } else {
      help.lines = {
          text("Staff added to the pool that departments 1, 3 and 4 share (a minus sign:"),
          text("staff let go). Hours beyond the pool's own are paid as overtime, and"),
          text("overworked staff lose customers in the next period; idle staff are paid for"),
          text("a minimum of hours all the same."),
      };
    }
    // Two limits are given: the range bounds the change typed, the fewest and most staff bound
    // what remains after it. A change inside its range can therefore still leave a staff that is
    // not allowed.
    append(help.lines,
           {
               heading("UNIT AND RANGE"),
               text("A whole number, " + rangeOf(field) + "; the staff it leaves must be " +
                    std::to_string(kFewestStaff) + " to " + std::to_string(kMostStaff) + "."),
               text("The GENERAL REPORT (G) shows the staff and the hours worked."),
           });
    return help;
  }
  if (member == "borrow") {
    // The advice to borrow ahead matches what the cash management page says of the emergency loan;
    // keep the two in agreement.
    return {"BORROW ($)",
            {
                text("Money borrowed from the bank this period: it adds to the cash and to the"),
                text("notes payable, which bear interest every period. A store that runs out"),
                text("of cash gets an emergency loan at once, with a heavy charge: borrowing"),
                text("ahead of a shortfall is cheaper."),
                heading("UNIT AND RANGE"),
                text("Dollars, " + rangeOf(field) + "."),
            }};
  }
  if (member == "repayLoan") {
    // Points to the balance sheet because the field itself does not show the debt that a repayment
    // is measured against.
    return {"REPAY LOAN ($)",
            {
                text("Money paid back to the bank this period, out of the cash: it lowers the"),
                text("notes payable and so the interest. The NOTES PAYABLE line of the balance"),
                text("sheet (B) shows what is owed."),
                heading("UNIT AND RANGE"),
                text("Dollars, " + rangeOf(field) + "."),
            }};
  }
  // A field without a text of its own: its name and range.
  return {field.name, {heading("UNIT AND RANGE"), text(rangeOf(field))}};
}

// Every decision is committed again at every period end until it is changed; for most that
// means it stays, for a change (staff, a loan, a repayment) that it happens again.
std::string_view carryOver(const DecisionField& field) {
  // The kind covers both staff fields with one test. Each sentence returned here becomes a single
  // text line on the page, so it has to fit one row; nothing wraps it here.
  if (field.kind == DecisionKind::kStaff)
    return "A staff change is applied again at every period end: type 0 to stop it.";
  // The loan fields are known by the same member names that fieldHelp compares; a rename has to
  // reach both places, or this field would be said to keep its value quietly.
  if (field.base == "borrow")
    return "The sum is borrowed again at every period end: type 0 to stop it.";
  if (field.base == "repayLoan")
    return "The sum is repaid again at every period end: type 0 to stop it.";
  // Also the answer for any field not singled out above, so a new field whose value acts again
  // every period needs a test of its own.
  return "The value stays as typed for every later period until it is changed.";
}

}  // namespace

HelpPage savedGamesHelp() {
  HelpPage page;
  // PERIODS FINISHED fills all 16 columns. A longer term needs a larger width, which pushes every
  // explanation on the page to the right and leaves it less room.
  page.termWidth = 16;
  page.marketHeader = false;
  // Seventeen lines of the 21 that rows 3 to 23 can hold. The lines with an empty term or cap keep
  // their text aligned under the explanation they continue.
  page.lines = {
      heading("SUMMARY OF GAMES SAVED  -  every market of this filebase, a line a store"),
      term("MARKET AREA", "A to G: an area holds one market of 2 to 4 stores"),
      term("PERIODS FINISHED", "the periods computed so far; a game lasts 9 to 26"),
      term("STORE, MANAGER", "the store's number and the name of its manager"),
      term("NET WORTH", "after the last period saved (1.23M: 1.23 million)"),
      term("WINNER", "<=== marks the store with the highest net worth once"),
      term("", "the market's game is over"),
      term("LAST PLAYED", "when the session that last played the market began"),
      heading("KEYS"),
      key(" 1 ", "start a new market: its stores and their managers' names"),
      key("", "(when every area is in use, the one played longest ago)"),
      // Practising alone: the computer's stores.
      key("", "TAB at a manager's name: the computer plays that store as a"),
      key("", "steady, price-cutter or planner (TAB again: the next kind)"),
      key(" 2 ", "continue a saved market: type the letter of its area"),
      key(" \x18  \x19 ", "scroll the list when it is longer than its window"),
      key(" ESC ", "quit"),
      key(" ? ", "this help"),
  };
  return page;
}

HelpPage decisionFormHelp() {
  HelpPage page;
  // The same width as the field pages, because the key lines are shared; the widest cap, ENTER
  // with its blanks, takes seven of the nine columns.
  page.termWidth = kFormTermWidth;
  // The list ends on the heading of the keys on purpose: the shared key lines are appended
  // straight after it, so a line added at the end would come between them.
  page.lines = {
      heading("DECISION INPUT  -  the selected store's decisions for the next period"),
      text("LAST shows the decisions the store committed last, CURRENT the ones it will"),
      text("commit: every field starts from the value last typed. Nothing counts until"),
      text("F10 on the main screen commits the CURRENT column for this period."),
      text("ENTER opens the first field; ? in a field tells what that field means."),
      heading("CARRIED OVER"),
      text("Decisions carry over from period to period until they are changed. Staff"),
      text("changes, borrowing and repayments are applied again at every period end:"),
      text("type 0 to stop them."),
      heading("KEYS IN A FIELD"),
  };
  // Ten lines and these eight make 18, within the 21 rows.
  append(page.lines, formKeys());
  return page;
}

// Builds the page in a fixed order: the field's own text, what happens to its value in later
// periods, then the keys. The shared parts take 12 lines, heading included, and the longest field
// text takes seven, which makes 19 of the 21 rows.
HelpPage decisionFieldHelp(int row) {
  constexpr int kFirstRow = 5;
  // The test must come before the index is formed, since a row under 5 would turn into a huge
  // number in the cast. Rows 5 to 22 stand for fields 0 to 17; a row outside the fields gets the
  // general page of the form.
  if (row < kFirstRow || row >= kFirstRow + kDecisionFieldCount) return decisionFormHelp();
  const DecisionField& decision = decisionFields()[static_cast<std::size_t>(row - kFirstRow)];
  // A copy of its own, so that its lines can be moved into the page.
  FieldHelp field = fieldHelp(decision);
  HelpPage page;
  page.termWidth = kFormTermWidth;
  page.lines.push_back(heading(field.heading));
  // Moves the lines only; the heading was copied into the page just before.
  append(page.lines, std::move(field.lines));
  page.lines.push_back(heading("CARRIED OVER"));
  // Asks about the decision and not about the help text, because the rule depends on the field's
  // kind and name.
  page.lines.push_back(text(carryOver(decision)));
  page.lines.push_back(heading("KEYS"));
  append(page.lines, formKeys());
  return page;
}

// Each case sets a term width and a full list of lines, and then leaves the switch; every page
// must stay within 21 lines. A new report needs both settings: without a case it would come back
// as an empty page with a term width of 0.
HelpPage reportHelp(ReportHelp report) {
  HelpPage page;
  switch (report) {
    case ReportHelp::kBalanceSheet:
      page.termWidth = 22;
      // The lines follow the sheet from top to bottom, so that the closing sum reads off the two
      // groups above it: assets less liabilities gives the net worth.
      page.lines = {
          heading("BALANCE SHEET  -  the store at the end of the last period"),
          heading("ASSETS: what the store owns"),
          term("CASH", "money in the bank after every payment of the period"),
          term("INVENTORY", "the goods on the shelves, at cost, all departments"),
          term("FIXTURES & EQUIPMENT", "the fittings; a little is written off every period"),
          term("ACCOUNTS RECEIVABLE", "sales that customers have still to pay for"),
          heading("LIABILITIES: what the store owes"),
          term("ACCOUNTS PAYABLE", "goods that the store has still to pay for"),
          term("NOTES PAYABLE", "the bank loans: borrowed less repaid, emergency loans"),
          term("", "included; they bear interest every period"),
          term("FIXED LIABILITIES", "the store's long-term debt (its mortgage)"),
          heading("NET WORTH"),
          text("Total assets less total liabilities: what the store is worth to its owners."),
          text("The store with the highest net worth after the last period wins the game."),
      };
      break;
    case ReportHelp::kCashManagement:
      page.termWidth = 22;
      // The two headings part what came in or was ordered from the expenses. The emergency loan
      // stands last because it is explained by the outlay above it: it covers the shortfall the
      // outlay left.
      page.lines = {
          heading("CASH MANAGEMENT  -  where the money of the last period went"),
          term("TOTAL CASH AVAILABLE", "the cash left after every payment of the period"),
          term("INVENTORY ADDITIONS", "the goods ordered for each department, paid at once"),
          heading("OPERATING EXPENSES: what was paid out"),
          term("STAFF", "wages and overtime of each staff group"),
          term("ADVERTISING", "the advertising decided"),
          term("PROMOTIONS", "the promotions: their percentage of the sales made"),
          term("INTEREST CHARGES", "interest on the loans and the long-term debt, and"),
          term("", "an emergency loan's charge"),
          term("FIXED COSTS", "rent, energy, administration and the write-off of the"),
          term("", "fixtures"),
          term("OTHER VARIABLE COSTS", "supplies, freight and packaging, which grow with"),
          term("", "the goods sold"),
          term("TOTAL CASH OUTLAY", "all of the above together"),
          term("EMERGENCY LOAN", "when the cash did not cover the outlay, the bank lent"),
          term("", "the shortfall at once, with a heavy charge; it joins"),
          term("", "the notes payable. Borrow ahead to avoid it."),
      };
      break;
    case ReportHelp::kGeneralReport:
      // The longest terms, such as EST. ANNUAL STOCK TURNS, take 23 of these 24 columns, so this
      // page gives up text width for them.
      page.termWidth = 24;
      // NET WORTH TO FIXED and ASSETS RATIO are one label split over two rows, so the second
      // carries a term of its own where other continuation lines leave it empty.
      page.lines = {
          heading("GENERAL REPORT  -  how the store traded in the last period"),
          term("MARKETING LOSS ($)", "goods lost at cost: shrinkage, and stock marked"),
          term("", "down because there was too much of it"),
          term("STOCK OUTS ($)", "demand (at cost) that found empty shelves"),
          term("INVENTORY ($)", "the goods left on the shelves, at cost"),
          term("EST. ANNUAL STOCK TURNS", "how often a year the stock is sold (52 periods):"),
          term("", "low turns mean goods sitting on the shelves"),
          heading("STAFFING"),
          term("DEPT. 1,3,4 / DEPT. 2", "the staff of each group; HOURS WORKED is what the"),
          term("", "trade needed, or the minimum paid if that is more"),
          term("SATISFACTION INDEX", "1.000: every customer served well; below 1 customers"),
          term("", "waited and buy less (department 2 at once, the other"),
          term("", "departments in the next period): add staff"),
          term("NET WORTH TO FIXED", "net worth divided by the fixtures: above 1 the bank"),
          term("ASSETS RATIO", "lends at its better rate"),
          term("$ SALES PER SQUARE FEET", "the sales for each square foot of the store"),
          term("NUMBER OF CUSTOMERS", "the customers who bought in the period"),
      };
      break;
    case ReportHelp::kOperatingStatement:
      page.termWidth = 22;
      // Listed in the order of the sums: sales less cost of goods is the gross margin, less the
      // expenses is the net operating margin, and other income is then added.
      // reasonsAgainstAverage uses the same signs, with other income as the one line besides the
      // gross margins that raises the profit.
      page.lines = {
          heading("OPERATING STATEMENT  -  the last period's profit, in $ and as % of sales"),
          text("The columns: the whole store, then each department ($ and % of its sales)."),
          term("SALES", "what customers paid (sale items at their lower price)"),
          term("COST OF GOODS", "the cost of the goods sold and of the goods lost"),
          term("", "(the marketing loss)"),
          term("GROSS MARGIN", "sales less cost of goods"),
          heading("CONTROLLABLE EXPENSES: those that your decisions set"),
          term("STAFF, OVERTIME", "wages of each staff group, and the hours beyond"),
          term("", "the staff's own"),
          term("ADVERTISING", "as decided"),
          term("PROMOTIONS", "the percentage decided, of the sales made"),
          term("INTEREST PAID", "on the loans"),
          term("OTHER EXPENSES", "supplies, freight, packaging"),
          term("NON CONTROLLABLE", "rent, energy, administration, the fixtures' write-off"),
          term("NET OPERATING MARGIN", "gross margin less total expenses"),
          term("OTHER INCOME", "discounts earned from the suppliers"),
          term("TOTAL NET PROFIT/LOSS", "what the period earned: it adds to the net worth"),
      };
      break;
    case ReportHelp::kNetWorthComparison:
      // NET PROFIT AS % OF SALES needs 24 columns, more than a term on any other page. That leaves
      // the explanations so little room that even short ones run on to a second line.
      page.termWidth = 26;
      page.lines = {
          heading("NET WORTH COMPARISON  -  every store of the market side by side"),
          text("One column per store; the selected store's figures are highlighted."),
          term("NET PROFIT", "what the last period earned"),
          term("NET PROFIT AS % OF SALES", "the profit on every $100 sold (0.0 for a"),
          term("", "loss)"),
          term("ASSETS", "what the store owns (balance sheet)"),
          term("LIABILITIES", "what the store owes"),
          term("NET WORTH", "assets less liabilities: the figure that"),
          term("", "wins the game"),
      };
      break;
    case ReportHelp::kShareOfMarket:
      page.termWidth = 22;
      // The two text lines at the end explain why share matters beyond this report: sales of one
      // period feed the customers of the next, the same starting point that the departments page
      // calls the base demand.
      page.lines = {
          heading("SHARE OF MARKET  -  every store's part of the market's sales"),
          text("One row per store; the selected store's row is highlighted."),
          term("%TOTAL", "the store's share of all the market's sales"),
          term("DEPT 1 .. DEPT 4", "its share of the market's sales of each department"),
          term("$ADVERT.", "the store's advertising in the last period"),
          term("SALES ITEMS [1]..[4]", "the sale items of each department, as committed"),
          text("A store's share of the market's sales this period sets part of its"),
          text("customers in the next: a store that gains share keeps some of it."),
      };
      break;
    case ReportHelp::kPastPerformance:
      page.termWidth = 16;
      // The six periods include the latest one, hence one on the left and five on the right. While
      // fewer have been played, the groups are fewer too.
      page.lines = {
          heading("PAST PERFORMANCE  -  the market's last six periods"),
          text("Six periods in all: the latest on the left, the five before it to the right"),
          text("(fewer until the market has played six); in each group one row per store."),
          term("NET PROFIT", "what each period earned"),
          term("SALES", "what the customers paid"),
          term("NET WORTH", "assets less liabilities at each period's end"),
          term("GROSS MARGIN", "sales less the cost of the goods sold"),
          term("SHARE OF SALES", "the store's percentage of the market's sales"),
          term("GRAND TOTAL", "the sales of the whole market"),
      };
      break;
    case ReportHelp::kWhyDepartments:
      // MARKUP, YOURS/MARKET fills the whole width, so this page has no room for a longer term.
      page.termWidth = 20;
      // The terms repeat the screen's words and have to change with them. PRICE TO STAFF LOAD
      // stands for the whole run of names in effectName, from the first effect to the last, so one
      // entry covers seven rows. An effect put before or after these would need the term changed.
      page.lines = {
          heading("WHY - DEPARTMENTS  -  the engine's own reasons, department by department"),
          text("Per department a VALUE and the SALES it accounts for; read from the top down."),
          term("BASE DEMAND", "the customers the department starts with, by last"),
          term("", "period's share of the market (SALES: at your prices)"),
          term("MARKUP, YOURS/MARKET", "your markup index beside the market's average"),
          term("PRICE TO STAFF LOAD", "each factor the demand was multiplied by: 1.000"),
          term("", "changes nothing; SALES: what it added (+) or cost (-)"),
          term("THIN STOCK", "department 3: sales lost to shelves that looked thin"),
          term("DEMAND", "the demand after every effect"),
          term("GOODS AVAILABLE", "what the department could sell"),
          term("STOCK-OUTS", "demand the goods could not meet, and the sales lost"),
          term("SALE-ITEMS MARKDOWN", "what the sale items took off the sales"),
          term("SALES", "the department's sales: the SALES column adds up to it"),
          term("MARKDOWN, SHRINKAGE", "stock marked down and stock lost, at cost"),
          text("The foot line names the largest single reason why the store's net profit"),
          text("differs from the market's average. PGDN shows the store's own page."),
      };
      break;
    case ReportHelp::kWhyStore:
      page.termWidth = 20;
      // The last entry describes the ranking of reasonsAgainstAverage: largest effect first, and
      // for a gross margin the department's reason farthest from the average. The sum it promises
      // holds only if the rest is shown together with the three largest.
      page.lines = {
          heading("WHY - THE STORE  -  staff, loans and the market's average"),
          term("STAFFING AND HOURS", "each staff pool: the hours its customers needed,"),
          term("", "what it could work at regular time, the minimum paid,"),
          term("", "and the overtime it cost"),
          term("SATISFACTION", "how well the staff of departments 1, 3 and 4 served;"),
          term("", "it acts on the next period's demand (overtime lowers it)"),
          term("LOANS AND INTEREST", "the notes after borrowing and repaying, their rate"),
          term("", "(better with a net worth above the fixtures' value),"),
          term("", "the interest on the notes, on the long-term debt and"),
          term("", "an emergency loan's charge: together INTEREST PAID"),
          term("AGAINST THE AVERAGE", "your store, the market's average, and what each line"),
          term("", "did to your net profit against the average: the three"),
          term("", "largest first, with the reason from page 1, then the"),
          term("", "rest together; the effects add up to the net profit's"),
          text("PGUP shows the departments again."),
      };
      break;
    case ReportHelp::kForecast:
      page.termWidth = 20;
      // The column names and the warning about rivals repeat what drawForecast writes on the
      // screen, so a change of wording belongs in both. The remark about Enter matters because a
      // value still being typed is not yet in the CURRENT column.
      page.lines = {
          heading("FORECAST  -  what your decisions would bring in the coming period"),
          text("The game's own engine computes the coming period on a copy of the market:"),
          text("your store with the CURRENT column of the decision form, every rival with"),
          text("the decisions of its last computed period. The real market does not change."),
          term("LAST PERIOD", "the figure of the period just computed"),
          term("FORECAST", "the same figure after the coming period"),
          term("CHANGE", "the forecast less the last period"),
          heading("READ IT WITH CARE"),
          text("What the rivals decide now is not known here, so the period end brings other"),
          text("figures when a rival changes course. A value counts once entered with Enter."),
          text("W shows the reasons behind the forecast; End returns to the form as it was."),
      };
      break;
    case ReportHelp::kHistograms:
      // Far wider than the three-character caps need; the width only sets how far the charts'
      // explanations are indented.
      page.termWidth = 14;
      // The charts are key lines, not terms, because each is called up by its number; the caps
      // must keep the order of the menu's charts.
      page.lines = {
          heading("HISTOGRAMS  -  the selected store's last six periods as bar charts"),
          text("One bar a period, the period's number under it; the menu's keys 1 to 5 each"),
          text("draw one chart, ENTER goes back to the menu, END to the main screen."),
          heading("THE CHARTS"),
          key(" 1 ", "PROFIT: the net profit of each period, losses below the line"),
          key(" 2 ", "SALES: the total sales of each period, in thousands of dollars"),
          key(" 3 ", "NET WORTH: what the store was worth after each period"),
          key(" 4 ", "GROSS MARGIN: sales less the cost of the goods sold"),
          key(" 5 ", "MARKET SHARE: the store's share of the market's sales, in %"),
          heading("READING THEM"),
          text("A bar beyond its chart's scale is cut at the edge, where it ends in an arrow"),
          text("head: read the figure itself on the past performance report (P)."),
      };
      break;
  }
  // Handed back by value, with its texts owned by the page and its terms pointing to literals, so
  // the caller may keep it.
  return page;
}

// --- The computer's stores ---

HelpPage computerPageHelp() {
  HelpPage page;
  // LESS THAN KEPT fills all 14 columns.
  page.termWidth = 14;
  // Built apart from reportHelp, since it has no value in ReportHelp. The three kinds are also
  // named on the saved games page, where TAB chooses them, so a kind added or renamed has to
  // change in both. The planner's table is explained term by term first, and the closing text then
  // tells how the kept values were found; 17 lines in all.
  page.lines = {
      heading("THE COMPUTER'S DECISIONS  -  how a PC store decided for the open period"),
      text("A store named PC steady, PC price-cutter or PC planner is the computer's: it"),
      text("commits as soon as a period opens, and decides only from the market as it"),
      text("stands, so the same market always brings the same decisions."),
      heading("THE KINDS"),
      term("STEADY", "default margins; orders last period's demand, a tenth more"),
      term("PRICE-CUTTER", "margins 15 % under the defaults, orders for more demand"),
      term("PLANNER", "tries its decisions with the engine on a copy of the market"),
      heading("THE PLANNER'S TABLE"),
      term("KEPT", "the value it committed, decision by decision"),
      term("BEST OTHER", "the best other value it tried for that decision alone"),
      term("PROJECTED", "the net worth it brought 1 to 3 periods on, the rivals at"),
      term("", "their last decisions, as the forecast assumes"),
      term("LESS THAN KEPT", "how much less than the decisions it kept brought"),
      text("It starts from the steady plan, changes one decision at a time, and keeps a"),
      text("change only when the projection rises, until no change does (three rounds"),
      text("over its decisions at most)."),
  };
  return page;
}

}  // namespace blax
