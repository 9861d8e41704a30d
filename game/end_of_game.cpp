// The end of a session: the END OF GAME screen for a finished market, the save question and
// the closing of the filebase.

#include <string>

#include "game/game.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "records/number_format.h"
#include "rules/turn.h"

namespace blax {

namespace {

std::string trimTrailingBlanks(const std::string& name) {
  const auto last = name.find_last_not_of(' ');
  return last == std::string::npos ? name : name.substr(0, last + 1);
}

// Between two frames of the flicker: about one display refresh, so the loop idles.
constexpr int kFlickerFrameMs = 50;

}  // namespace

void Game::endSession() {
  if (const std::optional<Ranking> ranking = finishGame(*market_, session_, observer_)) {
    showEndOfGame(*ranking);
  }
  bool saved = false;
  while (!saved && kit_.askYesNo(" Do you wish to SAVE the results of this session (Y/N) ?")) {
    const SaveResult result = filebase_.saveSession(
        *market_, SaveTarget{session_.areaLetter, session_.storeCount, session_.currentPeriod,
                             session_.continuingMarket});
    saved = result.ok;
    // Not saved: nothing is lost, and the users may free space (say) and answer again.
    // Saved with a message: a last step is left to the next start, which finishes it.
    if (!result.message.empty()) kit_.showMessage(result.message, true);
  }
  observer_->onSessionEnded(*market_, session_, saved);
  showJournalFailure();
  filebase_.closeFilebase();
}

void Game::showEndOfGame(const Ranking& ranking) {
  const int storeCount = session_.storeCount;
  const int winner = ranking.winnerStore;

  kit_.reportTitle = " END OF GAME ...";
  kit_.drawReportHeader(viewOf(session_));
  kit_.drawBox(1, 3, 79, 23, 0, ' ', 0x00, 0x70, 0x00, 0x00);
  kit_.drawBox(10, 4, 70, 20, 0, cp437::kLightShade, 0x03, 0x00, 0x00, 0x00);
  kit_.drawShadow(10, 4, 70, 20, cp437::kFullBlock, 0x08, 0x00);
  kit_.drawBox(11, 5, 69, 19, 0, ' ', 0x07, 0x00, 0x00, 0x00);

  const std::string name = trimTrailingBlanks(session_.managerName[winner]);
  kit_.write(16, 6, 0x03,
             "After " + formatInteger(session_.currentPeriod - 1, 2) +
                 " periods of market competition the manager");
  const std::string winnerText = "Store No. " + std::to_string(winner) + ",  " + name + ",";
  kit_.write(16, 7, 0x03, "of  ");
  kit_.write(20, 7, 0x0E, winnerText);
  kit_.write(20 + static_cast<int>(winnerText.size()), 7, 0x03, "  is the WINNER");
  kit_.write(16, 8, 0x03, "based on the net worth of the BLAX INC. store.");
  kit_.write(32, 11, 0x03, "Congratulations!");
  kit_.write(28, 14, 0x03, "STORE No.   $ NET WORTH");
  // The figures end under the H of "$ NET WORTH" and may take the heading's whole width to
  // the left of that (columns 40..48): only a figure wider than that is shortened.
  for (int i = 1; i <= storeCount; ++i) {
    kit_.write(30, 14 + i, ranking.rankOrder[i] == winner ? 0x0E : 0x03,
               std::to_string(ranking.rankOrder[i]) + std::string(9, ' ') +
                   formatWholeFitted(ranking.rankNetWorth[i], 9));
  }

  kit_.showMessage("Press  ANY KEY  to  CONTINUE ", false);
  kit_.flushKeyboard();
  while (!pc_.keyboard.available()) {
    const int column = 32 + pc_.random.next(16);
    const int colour = 1 + pc_.random.next(14);
    kit_.putAttributes(static_cast<std::uint8_t>(colour), column, 11, 1);
    pc_.events.delay(kFlickerFrameMs);
  }
}

}  // namespace blax
