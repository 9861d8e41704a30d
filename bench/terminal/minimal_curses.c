/* The reference for the time to the first screen: the least an ncurses program does to
   put a full coloured 80 x 25 screen up; it then waits for a key, as a program on its first
   screen does, and ends. */
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_CTYPE, "");
  initscr();
  raw();
  noecho();
  start_color();
  for (short p = 1; p <= 8; ++p) init_pair(p, COLOR_WHITE, (short)(p - 1));
  for (int y = 0; y < 25; ++y) {
    attron(COLOR_PAIR(y % 8 + 1));
    for (int x = 0; x < 80; ++x) mvaddch(y, x, (chtype)('A' + (x + y + 2) % 26));
  }
  refresh();
  getch();
  endwin();
  return 0;
}
