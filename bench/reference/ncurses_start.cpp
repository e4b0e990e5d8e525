// The reference for the door's local start-up: an ncurses program that starts on the
// terminal as the door's view does, shows one word and ends at the first key.
#include <clocale>

#define NCURSES_NOMACROS
#include <curses.h>

int main() {
  std::setlocale(LC_CTYPE, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return 1;
  set_term(screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  if (has_colors()) start_color();
  mvwaddstr(stdscr, 0, 0, "ready");
  wrefresh(stdscr);
  wgetch(stdscr);
  endwin();
  delscreen(screen);
  return 0;
}
