// The class view's page: every area's stores, ranking and charts, drawn as HTML and SVG on
// the server, so the page needs no script but the small one that keeps it up to date.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/class_view.h"

namespace blax {

namespace {

// Figures a journal edited by hand may hold are kept within what the page can write.
double bounded(double v) {
  // A NaN passes through a clamp, since comparisons with it are false, so it is turned into 0
  // first, as are both infinities.
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -1e15, 1e15);
}

// The stores table and the final ranking both take their figures from here, so the same net worth
// reads the same in each.
std::string figure(const StoreDetailRecord& r, Measure m) {
  return formatMeasure(bounded(measureValue(r, m)), m);
}

std::string hexColour(int store) {
  const DebriefColour c = storeColour(store);
  // Eight characters hold "#", six hex digits and the closing null; anything longer would be cut
  // by snprintf.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

std::string number(double v, int decimals) {
  // The buffer relies on callers passing bounded values or small coordinates: -1e15 with two
  // decimals takes a sign, 16 digits, a point and two more digits, 20 characters in all.
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// For letter B this gives "area-B". The links at the top of the page and the sections they jump to
// must agree on it, and the ids of the charts begin with it.
std::string areaId(const Debrief& d) { return std::string("area-") + d.areaLetter; }

// An id may hold no white space, so blanks become hyphens: a measure named "Net worth" would give
// "net-worth".
std::string measureId(Measure m) {
  std::string id(measureName(m));
  std::transform(id.begin(), id.end(), id.begin(), [](char c) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char and back.
    return c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return id;
}

// The colour comes from the class s1 to s4, defined at the end of classStyleSheet, because the
// server's content policy lets no inline style through. Screen readers skip the square, as the
// store is named in the text beside it.
std::string swatch(int store) {
  return "<span class=\"swatch s" + std::to_string(store) + "\" aria-hidden=\"true\"></span>";
}

// The length of a valid UTF-8 sequence starting at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  // n is the length that the first byte announces, and min the lowest code point that needs that
  // length; a lower result is an overlong form and is refused below.
  std::size_t n = 0;
  unsigned min = 0;
  // The bytes 0xc0 and 0xc1 are left out, since they could start nothing but overlong forms of
  // codes below 0x80. Bare continuation bytes, 0x80 to 0xbf, fall through to 0 as well.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, min = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, min = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  // This test must come before the loop, which reads up to text[i + n - 1].
  if (i + n > text.size()) return 0;
  // The mask keeps the payload bits of the first byte: 0x1f for two bytes, 0x0f for three, 0x07
  // for four. For the bytes c3 a9 that leaves 3, and the loop makes it (3 << 6) | 0x29 = 0xe9.
  unsigned code = c & (0x7f >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3f);
  }
  // The bytes e0 80 af decode to 0x2f, below the 0x800 that three bytes require, so they are
  // refused. Surrogates and codes above 0x10ffff are no valid characters in UTF-8 either.
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

// Rows follow debriefRanking, and the ranks passed in must come from the same debrief, so that the
// first column counts up from 1. The area needs at least one period, because the net worth is read
// from the last one.
void storesTable(std::string& out, const ClassArea& area, const OneBased<int, 4>& ranks) {
  const Debrief& d = area.debrief;
  const std::string letter(1, d.areaLetter);
  out += "<table class=\"stores\"><caption>The stores of market area " + letter +
         " by net worth</caption>\n<thead><tr><th scope=\"col\">Rank</th>"
         "<th scope=\"col\">Store</th><th scope=\"col\">Manager</th>"
         "<th scope=\"col\" class=\"num\">Net worth ($)</th>"
         "<th scope=\"col\">This period</th></tr></thead>\n<tbody>\n";
  for (const int s : debriefRanking(d)) {
    // The order of the tests matters: the committed flag is put into words just while a session
    // runs, and a finished game overrides both.
    const std::string commit = d.finished             ? "game over"
                               : !area.sessionRunning ? "not being played"
                               : area.committed[s]    ? "committed"
                                                      : "not committed";
    out += "<tr data-store=\"" + std::to_string(s) + "\"><td class=\"rank\">" +
           std::to_string(ranks[s]) + "</td><td>" + swatch(s) + "Store " + std::to_string(s) +
           "</td><td class=\"manager\">" + escapeHtml(storeName(d, s)) +
           "</td><td class=\"num networth\">" +
           figure(d.periods.back().results[s], Measure::kNetWorth) + "</td><td class=\"commit " +
           (area.committed[s] ? "yes" : "no") + "\">" + commit + "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

// Lists the stores in the order of storesTable, also from the last period. The value attribute
// sets the number of each item to its rank instead of leaving the count to the browser.
void endOfGame(std::string& out, const ClassArea& area, const OneBased<int, 4>& ranks) {
  const Debrief& d = area.debrief;
  out += "<div class=\"final\"><h3>END OF GAME</h3><ol class=\"ranking\">\n";
  for (const int s : debriefRanking(d)) {
    out += "<li data-store=\"" + std::to_string(s) + "\" value=\"" + std::to_string(ranks[s]) +
           "\">" + swatch(s) + "<span class=\"manager\">" + escapeHtml(storeName(d, s)) +
           "</span> (store " + std::to_string(s) + "): net worth $" +
           figure(d.periods.back().results[s], Measure::kNetWorth) + "</li>\n";
  }
  out += "</ol></div>\n";
}

// Writes one area complete: heading, state, final ranking if the game is over, table, charts and
// links. The ids inside start with the area's own id, which keeps them apart when several areas
// share the page.
void areaSection(std::string& out, const ClassArea& area, std::optional<int> length,
                 std::string_view query) {
  const Debrief& d = area.debrief;
  const std::string letter(1, d.areaLetter);
  const std::string id = areaId(d);
  const std::string state = d.finished            ? "the game is over"
                            : area.sessionRunning ? "being played now"
                                                  : "not being played now";
  out += "<section class=\"area\" id=\"" + id + "\" aria-labelledby=\"" + id + "-title\"" +
         " data-area=\"" + letter + "\" data-played=\"" + std::to_string(playedPeriods(d)) +
         "\">\n<h2 id=\"" + id + "-title\">Market area " + letter + "</h2>\n";
  out += "<p class=\"played\">Periods played: <span class=\"periods\">" +
         periodsText(area, length) + "</span>; " + std::to_string(d.storeCount) + " stores; " +
         state + ".</p>\n";
  // Worked out once and handed to both lists, so that they cannot disagree on a rank.
  const OneBased<int, 4> ranks = storeRanks(d);
  if (d.finished) endOfGame(out, area, ranks);
  storesTable(out, area, ranks);
  out += "<div class=\"charts\">\n";
  for (const Measure m : kClassMeasures) {
    // Market share is the one measure labelled in percent; a new measure that is not in dollars
    // would need its own case here.
    out += "<figure class=\"chart\" id=\"" + id + "-" + measureId(m) + "\"><figcaption>" +
           std::string(measureName(m)) + (m == Measure::kMarketShare ? " (%)" : " ($)") +
           "</figcaption>\n" + chartSvg(d, m) + "</figure>\n";
  }
  // The links end in the query because the server asks for the token on each request, downloads
  // included. It is escaped since it stands inside an attribute.
  out += "</div>\n<nav class=\"links\" aria-label=\"Area " + letter +
         " debrief\"><a href=\"/area/" + letter + "/debrief.pdf" + escapeHtml(query) +
         "\">Debrief (PDF)</a> <a href=\"/area/" + letter + "/workbook.xlsx" + escapeHtml(query) +
         "\">Workbook (XLSX)</a> <a href=\"/area/" + letter + "/decisions" + escapeHtml(query) +
         "\">Decisions per store and period</a></nav>\n</section>\n";
}

// The title goes in as it stands, so a caller must pass text that needs no escaping; the query is
// escaped here.
std::string pageHead(std::string_view title, std::string_view query) {
  // The script is deferred, so it runs once the document is parsed and can find the main element
  // that it updates.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         std::string(title) + "</title>\n<link rel=\"stylesheet\" href=\"/class.css" +
         escapeHtml(query) + "\">\n<script src=\"/class.js" + escapeHtml(query) +
         "\" defer></script>\n</head>\n";
}

}  // namespace

// Escapes both kinds of quote as well as the markup characters, so the result fits element text
// and quoted attributes alike. Whatever the input bytes are, the output is valid UTF-8.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8Length(text, i);
      // After a bad byte the scan moves on by just one, so the text behind it is kept: c3 41 gives
      // the replacement character and then "A".
      if (n == 0) {
        // These three bytes are U+FFFD, the replacement character, in UTF-8.
        out += "\xef\xbf\xbd";
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Control characters are replaced too, tabs and line ends among them.
        if (c < 0x20 || c == 0x7f) {
          out += "\xef\xbf\xbd";
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out;
}

// The total stays "?" until it may be told. With 3 periods played and a game length of 8, the text
// is "3 of 8" if 8 was announced, and "3 of ?" if nothing or another number was.
std::string periodsText(const ClassArea& area, std::optional<int> announcedLength) {
  const Debrief& d = area.debrief;
  const int played = playedPeriods(d);
  std::string length = "?";
  if (d.finished) {
    // Once the game is over, the number of periods played is itself the length.
    length = std::to_string(played);
  } else if (announcedLength && *announcedLength == d.gameLength) {
    // An announced length that differs from the journal's is not shown, so the page never prints a
    // total that the journal contradicts.
    length = std::to_string(d.gameLength);
  }
  return std::to_string(played) + " of " + length;
}

// Turns the ranking inside out: the order 3, 1, 2 gives store 3 rank 1, store 1 rank 2 and store 2
// rank 3. Ranks are places in the list, so two stores with equal net worth still get different
// numbers.
OneBased<int, 4> storeRanks(const Debrief& d) {
  OneBased<int, 4> ranks{};
  const std::vector<int> order = debriefRanking(d);
  for (std::size_t i = 0; i < order.size(); ++i) ranks[order[i]] = static_cast<int>(i) + 1;
  return ranks;
}

// Goes over the figures twice: first for the lowest and highest value of all stores and periods,
// then to draw one line per store on that common scale. Without periods it returns an empty
// string, and the figure keeps just its caption.
std::string chartSvg(const Debrief& d, Measure m) {
  // In the 360 by 180 view box the plot spans x 64 to 344 and y 10 to 150; the space to the left
  // holds the value labels and the space below the period labels.
  constexpr double kLeft = 64, kTop = 10, kWidth = 280, kHeight = 140;
  if (d.periods.empty()) return {};
  double lo = 0, hi = 0;
  // The first value sets both bounds, so the scale fits the data and is not stretched to include
  // 0.
  bool first = true;
  for (const DebriefPeriod& p : d.periods) {
    for (int s = 1; s <= d.storeCount; ++s) {
      const double v = bounded(measureValue(p.results[s], m));
      lo = first ? v : std::min(lo, v);
      hi = first ? v : std::max(hi, v);
      first = false;
    }
  }
  // Equal values would make y() divide by zero. Widening the range by 1 each way puts the line in
  // the middle: for 500 the range is 499 to 501 and y is 10 + 140 * 1 / 2 = 80.
  if (hi - lo < 1e-9) {
    lo -= 1;
    hi += 1;
  }
  // Takes the periods to be in ascending order, the first at the left edge and the last at the
  // right.
  const int p0 = d.periods.front().period, p1 = d.periods.back().period;
  // With a single period the difference is 0; the minimum of 1 avoids dividing by it and puts the
  // point at the left edge. For periods 0 to 4, period 1 lies at 64 + 280 * 1 / 4 = 134.
  const double span = std::max(1, p1 - p0);
  const auto x = [&](int period) { return kLeft + kWidth * (period - p0) / span; };
  // SVG counts y downwards, hence hi - v: the highest value lands on 10 and the lowest on 150.
  const auto y = [&](double v) { return kTop + kHeight * (hi - v) / (hi - lo); };
  const std::string title = std::string(measureName(m)) + " of market area " + d.areaLetter +
                            ", periods " + std::to_string(p0) + " to " + std::to_string(p1);
  std::string out = "<svg class=\"chart\" viewBox=\"0 0 360 180\" role=\"img\" aria-label=\"" +
                    title + "\" data-measure=\"" + measureId(m) + "\" data-first=\"" +
                    std::to_string(p0) + "\" data-last=\"" + std::to_string(p1) + "\">\n";
  out += "<rect class=\"plot\" x=\"" + number(kLeft, 0) + "\" y=\"" + number(kTop, 0) +
         "\" width=\"" + number(kWidth, 0) + "\" height=\"" + number(kHeight, 0) +
         "\" fill=\"none\" stroke=\"#888\"/>\n";
  const auto label = [&](double lx, double ly, const char* anchor, const std::string& text) {
    out += "<text x=\"" + number(lx, 1) + "\" y=\"" + number(ly, 1) + "\" text-anchor=\"" + anchor +
           "\">" + text + "</text>\n";
  };
  // The y of a text is its baseline, so the upper label is moved down by 10 to stand beside the
  // top of the plot and not above it.
  label(kLeft - 4, kTop + 10, "end", formatMeasure(hi, m));
  label(kLeft - 4, kTop + kHeight, "end", formatMeasure(lo, m));
  label(kLeft, kTop + kHeight + 16, "start", "period " + std::to_string(p0));
  label(kLeft + kWidth, kTop + kHeight + 16, "end", std::to_string(p1));
  for (int s = 1; s <= d.storeCount; ++s) {
    // Points holds the scaled coordinates, and values the figures themselves in the same order, so
    // a reader of the SVG gets them without undoing the scale.
    std::string points, values;
    for (const DebriefPeriod& p : d.periods) {
      const double v = bounded(measureValue(p.results[s], m));
      if (!points.empty()) points += ' ';
      points.append(number(x(p.period), 1)).append(",").append(number(y(v), 1));
      if (!values.empty()) values += ' ';
      values += number(v, 2);
    }
    // The stroke is written on the line itself, from the same hexColour as the swatches, so line
    // and swatch match.
    out += "<polyline class=\"line s" + std::to_string(s) + "\" data-store=\"" + std::to_string(s) +
           "\" data-values=\"" + values + "\" fill=\"none\" stroke=\"" + hexColour(s) +
           "\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

// Makes what goes inside the main element. The server also sends it alone for the script to put in
// place of the old content, so it must not contain the main element itself.
std::string classAreasHtml(const ClassView& view, std::string_view query) {
  std::string out;
  out.reserve(16384 * (view.areas.size() + 1));
  if (!view.areas.empty()) {
    out += "<nav class=\"areas\" aria-label=\"Market areas\">";
    for (const ClassArea& a : view.areas) {
      out += "<a href=\"#" + areaId(a.debrief) + "\">Area " + a.debrief.areaLetter + "</a> ";
    }
    out += "</nav>\n";
  }
  out += "<p class=\"written\" id=\"written\">";
  out += view.lastWritten.empty() ? std::string("The journal has not been written yet.")
                                  : "The journal was last written at " + view.lastWritten + ".";
  out += "</p>\n";
  // A problem takes the place of the message about missing markets, but areas that were read are
  // still drawn below it. The full stop is added here, so the problem text should come without
  // one.
  if (!view.problem.empty()) {
    out += "<p class=\"problem\" role=\"status\">" + escapeHtml(view.problem) + ".</p>\n";
  } else if (view.areas.empty()) {
    out += "<p class=\"problem\" role=\"status\">No market area has a market yet.</p>\n";
  }
  for (const ClassArea& a : view.areas) areaSection(out, a, view.announcedLength, query);
  return out;
}

// The version in data-version must be the same text that the server gives at /version: the script
// compares the two and fetches the areas again when they differ.
std::string classPageHtml(const ClassView& view, std::string_view query) {
  std::string out = pageHead("BLAX: the class", query);
  out += "<body>\n<header><h1>BLAX: the class</h1></header>\n<main id=\"areas\" data-version=\"" +
         escapeHtml(view.version) + "\">\n";
  out += classAreasHtml(view, query);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

// Returns nullopt when the view has no area of that letter, which the server answers with a 404.
// The page has no element with the id "areas", so the shared script stops at once and this page
// does not update itself.
std::optional<std::string> classDecisionsHtml(const ClassView& view, char area,
                                              std::string_view query) {
  const auto found = std::find_if(view.areas.begin(), view.areas.end(),
                                  [&](const ClassArea& a) { return a.debrief.areaLetter == area; });
  if (found == view.areas.end()) return std::nullopt;
  const Debrief& d = found->debrief;
  const std::string letter(1, area);
  std::string out = pageHead("BLAX: decisions of market area " + letter, query);
  out += "<body>\n<header><h1>Decisions of market area " + letter + "</h1><nav><a href=\"/" +
         escapeHtml(query) + "\">Back to the class</a></nav></header>\n<main>\n";
  // The 15 headings must stay in the order and number of the cell() calls below, as nothing else
  // ties a column to its heading.
  static constexpr const char* kHeads[] = {
      "Margin 1 (%)",   "Margin 2 (%)", "Margin 3 (%)",        "Margin 4 (%)", "Goods 1 ($)",
      "Goods 2 ($)",    "Goods 3 ($)",  "Goods 4 ($)",         "Sale items",   "Advertising ($)",
      "Promotions (%)", "Staff dept 2", "Staff depts 1, 3, 4", "Borrow ($)",   "Repay ($)"};
  for (int s = 1; s <= d.storeCount; ++s) {
    out += "<section class=\"decisions\" id=\"store-" + std::to_string(s) + "\"><h2>" + swatch(s) +
           "Store " + std::to_string(s) + ": " + escapeHtml(storeName(d, s)) +
           "</h2>\n<table><caption>Decisions of store " + std::to_string(s) +
           " by period</caption>\n<thead><tr><th scope=\"col\">Period</th>";
    for (const char* h : kHeads) out += std::string("<th scope=\"col\">") + h + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const DebriefPeriod& p : d.periods) {
      // A period whose decisions are not known gets no row, so the period numbers in a table may
      // skip.
      if (!p.decisionsKnown) continue;
      const DecisionRecord& r = p.decisions[s];
      out += "<tr><th scope=\"row\">" + std::to_string(p.period) + "</th>";
      // Writes its text unescaped, which suits the formatted numbers passed to it.
      const auto cell = [&](const std::string& v) { out += "<td class=\"num\">" + v + "</td>"; };
      for (int k = 1; k <= 4; ++k) cell(formatDecision(bounded(r.marginPercent[k].toDouble()), 1));
      for (int k = 1; k <= 4; ++k) cell(formatDecision(bounded(r.goodsOrdered[k].toDouble()), 0));
      // The four sale item figures share one cell, separated by blanks, which is why they have a
      // single heading.
      std::string items;
      for (int k = 1; k <= 4; ++k) {
        if (k > 1) items += ' ';
        items += std::to_string(r.saleItems[k]);
      }
      cell(items);
      cell(formatDecision(bounded(r.advertising.toDouble()), 0));
      cell(formatDecision(bounded(r.promotionsPercent.toDouble()), 1));
      cell(std::to_string(r.staffChangeDept2));
      cell(std::to_string(r.staffChangeDepts134));
      cell(formatDecision(bounded(r.borrow.toDouble()), 0));
      cell(formatDecision(bounded(r.repayLoan.toDouble()), 0));
      out += "</tr>\n";
    }
    out += "</tbody></table></section>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

// The fixed rules come first, then one rule per store, built from storeColour so that the colours
// are kept in a single place.
std::string classStyleSheet() {
  std::string css = R"(body { font-family: "DejaVu Sans", Verdana, sans-serif; margin: 1em;
  color: #111; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
nav.areas a { margin-right: .6em; }
a { color: #0b4f8a; }
.written { color: #333; }
.problem { font-weight: bold; color: #8a1c00; }
.area { border-top: 2px solid #444; margin-top: 1em; padding-top: .4em; }
.area h2 { margin: .2em 0; }
table { border-collapse: collapse; margin: .5em 0; }
caption { text-align: left; font-weight: bold; padding: .2em 0; }
th, td { border: 1px solid #999; padding: .2em .5em; text-align: left; }
.num { text-align: right; font-variant-numeric: tabular-nums; }
.commit.no { color: #6b3a00; }
.swatch { display: inline-block; width: .9em; height: .9em; margin-right: .35em;
  vertical-align: -0.1em; border: 1px solid #333; }
.final { border: 2px solid #111; padding: .3em .8em; display: inline-block; }
.final h3 { margin: .2em 0; letter-spacing: .1em; }
.charts { display: flex; flex-wrap: wrap; gap: .8em; }
figure.chart { margin: 0; width: 18em; }
figure.chart figcaption { font-weight: bold; font-size: .9em; }
svg.chart { width: 100%; height: auto; }
svg.chart text { font-size: 11px; fill: #222; }
.links a { margin-right: 1em; }
@media print {
  @page { size: A4 portrait; margin: 12mm; }
  body { margin: 0; font-size: 9pt; }
  nav, .links { display: none; }
  a { color: inherit; text-decoration: none; }
  .area { break-inside: avoid; page-break-inside: avoid; }
  .charts { gap: 2mm; }
  figure.chart { width: 88mm; }
  .swatch, svg.chart polyline { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";
  // Runs to 4, the number of stores that the rank tables have room for; swatch() relies on a rule
  // for each.
  for (int s = 1; s <= 4; ++s) {
    css += ".s" + std::to_string(s) + " { background: " + hexColour(s) + "; }\n";
  }
  return css;
}

// The script takes the new version from the header sent with the areas, not from its earlier
// /version answer, so a journal that changes between the two requests is noticed at the next tick.
// The busy flag keeps slow answers from piling up requests.
std::string_view classScript() {
  return R"(// Keeps the class page up to date: asks the server every second whether the journal
// changed, and when it did, takes the new areas in place of the old, without a reload.
"use strict";
(function () {
  const main = document.getElementById("areas");
  if (!main) return;
  const query = window.location.search;
  let busy = false;
  async function tick() {
    if (busy) return;
    busy = true;
    try {
      const v = await fetch("/version" + query, { cache: "no-store" });
      if (v.ok && (await v.text()).trim() !== main.dataset.version) {
        const r = await fetch("/areas" + query, { cache: "no-store" });
        if (r.ok) {
          const html = await r.text();
          main.innerHTML = html;
          main.dataset.version = r.headers.get("X-Journal-Version") || "";
        }
      }
    } catch (e) {
      // The server is away for the moment: the next tick asks again.
    }
    busy = false;
  }
  setInterval(tick, 1000);
})();
)";
}

}  // namespace blax
