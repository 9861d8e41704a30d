// The texts the graphics kit hands to the adapter beside their pixels: every string drawn,
// with its box and colour, and gone again once something is filled over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "console/graphics.h"
#include "console/histograms.h"
#include "console/kit.h"
#include "console/title.h"
#include "platform/headless.h"

namespace blax {
namespace {

std::set<std::string> textsOf(const Vga& vga) {
  std::set<std::string> texts;
  for (const VgaText& t : vga.texts()) texts.insert(t.text);
  return texts;
}

TEST(GraphicsTexts, EachTextIsNamedWithTheBoxItsPixelsFillAndItsColour) {
  Vga vga;
  Graphics g(vga);
  g.initGraph();
  g.setViewPort(100, 50, 400, 300, true);
  g.setColor(4);
  g.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
  g.outTextXY(60, 20, "ABC");
  ASSERT_EQ(vga.texts().size(), 1u);
  const VgaText t = vga.texts()[0];
  EXPECT_EQ(t.text, "ABC");
  EXPECT_EQ(t.colour, 4);
  // The box is that of the lit pixels, which lie within the text's cells of 8 x 8.
  int x1 = Vga::kWidth, y1 = Vga::kHeight, x2 = -1, y2 = -1, lit = 0;
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x)
      if (vga.pixel(x, y) != 0) {
        ++lit;
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
      }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(t, (VgaText{x1, y1, x2 - x1 + 1, y2 - y1 + 1, 4, "ABC"}));
  EXPECT_GE(x1, 100 + 60 - 12);
  EXPECT_LT(x2, 100 + 60 + 12);
  EXPECT_GE(y1, 50 + 20 - 4);
  EXPECT_LT(y2, 50 + 20 + 4);

  // Blanks say nothing; a text wholly outside a clipping viewport is not on the screen.
  g.outTextXY(60, 100, "   ");
  g.outTextXY(1000, 20, "OFF");
  EXPECT_EQ(vga.texts().size(), 1u);
  // Drawn again over itself (a heavier text) it stays one text.
  g.outTextXY(61, 21, "ABC");
  EXPECT_EQ(vga.texts().size(), 1u);
}

TEST(GraphicsTexts, FillsAndClearsTakeTheTextsUnderThemAway) {
  Vga vga;
  Graphics g(vga);
  g.initGraph();
  g.outTextXY(10, 10, "left");
  g.outTextXY(300, 10, "right");
  g.outTextXY(10, 200, "below");
  g.setFillStyle(FillStyle::Solid, 3);
  g.bar(320, 0, 330, 12);  // over part of "right"
  EXPECT_EQ(textsOf(vga), (std::set<std::string>{"left", "below"}));
  g.setViewPort(0, 190, 639, 479, true);
  g.bar(-50, -50, 5, 5);  // clipped to the viewport: "left" is outside it
  EXPECT_EQ(textsOf(vga), (std::set<std::string>{"left", "below"}));
  g.clearViewPort();
  EXPECT_EQ(textsOf(vga), (std::set<std::string>{"left"}));
  g.clearDevice();
  EXPECT_TRUE(vga.texts().empty());
  g.outTextXY(10, 10, "again");
  g.closeGraph(Vga::kColourText);
  EXPECT_TRUE(vga.texts().empty());
}

// The chart screen's texts, as a player reads them: every one of each chart and the menu.
TEST(GraphicsTexts, EveryTextOfTheMenuAndTheFiveCharts) {
  Vga vga;
  Graphics g(vga);
  g.initGraph();
  g.setBkColor(15);
  HistogramData data;
  data.store = 2;
  data.managerName = "Ben Baker       ";
  data.periodCount = 3;
  data.shown = 3;
  for (int option = 1; option <= kChartCount; ++option)
    for (int k = 1; k <= 3; ++k) data.values[option][k] = 1.5 * k * option;
  HistogramPainter painter(g, data);
  painter.drawChartScreen();
  painter.drawMenu();
  // The manager's name without the blanks that pad it.
  const std::set<std::string> frame = {"Manager:  Ben Baker", "BLAX Inc.        Store 2"};
  std::set<std::string> menu = frame;
  menu.insert({"1    PROFIT", "2    SALES", "3    NET WORTH", "4    GROSS MARGIN",
               "5    MARKET SHARE", "END   to Return ...", std::string(kMenuStatusText)});
  EXPECT_EQ(textsOf(vga), menu);

  const std::set<std::string> axes = {"$", "\x1b Period", "1",
                                      "2", "3",           std::string(kChartStatusText)};
  const std::vector<std::vector<std::string>> scales = {
      {},
      {"-700", "-500", "-300", "-100", "100", "300", "500", "700"},
      {"10K", "30K", "50K", "70K", "90K"},
      {"10K", "30K", "50K", "70K", "90K"},
      {"2K", "4K", "6K", "8K", "10K"},
      {"20%", "40%", "60%", "80%", "100%"},
  };
  for (int option = 1; option <= kChartCount; ++option) {
    SCOPED_TRACE(option);
    painter.drawMenu();
    painter.drawChart(option);
    std::set<std::string> want = frame;
    want.insert(std::string(kChartKinds[option].name));
    want.insert(axes.begin(), axes.end());
    if (option == 5) want.erase("$");
    want.insert(scales[option].begin(), scales[option].end());
    EXPECT_EQ(textsOf(vga), want);
    // The chart's name in its own colour, the rest in the line colour or the title's.
    for (const VgaText& t : vga.texts()) {
      if (t.text == kChartKinds[option].name)
        EXPECT_EQ(t.colour, kChartKinds[option].colour);
      else
        EXPECT_TRUE(t.colour == 1 || t.colour == 4) << t.text;
    }
  }
}

TEST(GraphicsTexts, EveryTextOfTheTitlePictureIsNamedWhereThePictureHasIt) {
  HeadlessPc hp;
  Kit kit(hp.pc());
  ASSERT_TRUE(showTitleScreen(kit, hp.pc(), std::string(BLAX_BINARY_DIR) + "/data/blax31x.PCX",
                              Vga::kColourText));
  const std::vector<VgaText>& texts = hp.vga().texts();
  ASSERT_EQ(texts.size(), 4u);
  const std::pair<std::string_view, int> want[] = {{"BLAX INC.", 4},
                                                   {"Retail Store Management Game", 14},
                                                   {"BLAX INC.", 4},
                                                   {kTitlePrompt, kTitlePromptColour}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const VgaText& t = texts[i];
    SCOPED_TRACE(t.text);
    EXPECT_EQ(t.text, want[i].first);
    EXPECT_EQ(t.colour, want[i].second);
    // The picture's own letters: pixels of that colour fill the box, and none lie just
    // beside it (the box holds the whole text, its heavier strokes too).
    int inside = 0, beside = 0;
    for (int y = t.y - 3; y < t.y + t.height + 3; ++y)
      for (int x = t.x - 3; x < t.x + t.width + 3; ++x)
        if (hp.vga().pixel(x, y) == t.colour)
          ++(x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height ? inside : beside);
    EXPECT_GT(inside, 200);
    EXPECT_EQ(beside, 0);
  }
}

}  // namespace
}  // namespace blax
