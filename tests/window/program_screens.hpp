/*
 * Lists, for each screen of pixeltext and of bitfile, the cells that the window tests compare a
 * screenshot against with differences: a 1-based row and column, a text, the foreground palette
 * index and the background palette index. Runs of blanks with foreground -1 check that cells are
 * empty, because differences ignores the foreground of a blank. Only the cells listed are checked,
 * so a screen may show more than its list.
 */
#pragma once
// The screens of the two programs as the window tests expect to find them, under a bare X
// server and under window managers alike.

#include <string>
#include <vector>

#include "screen_image.hpp"

namespace window_tests {

namespace pixeltext_screen {

// Row 3 fills columns 1-38: "<T>" takes 1-3, the 17 cells after it 4-20, "<P>" 21-23 and the 15
// cells after it 24-38. The 41 blanks from column 40 reach column 80.
inline const std::vector<expected_cells> main_menu_cells = {
    {1, 24, "TEXT TO PIXELS & PIXELS TO TEXT", 9, 0},
    {3, 1, "<T>", 14, 0},
    {3, 4, "ext to Pixels or ", 2, 0},
    {3, 21, "<P>", 14, 0},
    {3, 24, "ixels to Text: ", 2, 0},
    {24, 30, "Hit <Enter> to Quit", 15, 0},
    {2, 1, std::string(80, ' '), -1, 0},
    {3, 40, std::string(41, ' '), -1, 0},  // the cursor blinks in column 39
    {25, 1, std::string(80, ' '), -1, 0},
};
inline const std::vector<expected_cells> editor_cells = {
    {24, 15, "Start Typing Above This Line - Hit <Esc> When Done", 15, 0},
};
inline const std::vector<expected_cells> save_question_cells = {
    {1, 24, "TEXT TO PIXELS & PIXELS TO TEXT", 9, 0},
    {3, 1, "Save Binary Pixel Data to New File? ", 2, 0},
    {3, 37, "(Y/N)", 14, 0},
};
// The five cells cover where "(Y/N)" stood, so the two trailing blanks check that the rest of it
// was cleared.
inline const std::vector<expected_cells> new_file_prompt_cells = {
    {3, 37, "<Y>  ", 14, 0},
    {6, 1, "NEW File [d:][\\path\\]FileName.txt: ", 2, 0},
};
inline const std::vector<expected_cells> existing_file_prompt_cells = {
    {3, 39, "<P>", 14, 0},
    {9, 1, "EXISTING File [d:][\\path\\]FileName.txt: ", 2, 0},
    {24, 29, "Hit <Enter> to Go Back", 15, 0},
};
// The pixeltext window test also skips these cells when it compares the viewer's picture pixel by
// pixel. The three entries cover row 29 in full: columns 1-28, then 22 cells from 29 to 50, then
// 51-80.
inline constexpr int hint_row = 29, hint_column = 29;
inline const std::vector<expected_cells> viewer_hint_cells = {
    {hint_row, 1, std::string(hint_column - 1, ' '), -1, 0},
    {hint_row, hint_column, "Hit <Enter> to Restart", 15, 0},
    {hint_row, 51, std::string(30, ' '), -1, 0},
};

}  // namespace pixeltext_screen

namespace bitfile_screen {

// The row-3 texts end at column 50: 3, 23, 3 and 21 cells from column 1. The blanks cover 52-80.
inline const std::vector<expected_cells> main_menu_cells = {
    {1, 18, "ASCII TO BASE-2 FILE & BASE-2 TO ASCII FILE", 9, 0},
    {3, 1, "<A>", 14, 0},
    {3, 4, "SCII to Base-2 File OR ", 2, 0},
    {3, 27, "<B>", 14, 0},
    {3, 30, "ase-2 to ASCII File: ", 2, 0},
    {24, 30, "Hit <Enter> to Quit", 15, 0},
    {2, 1, std::string(80, ' '), -1, 0},
    {3, 52, std::string(29, ' '), -1, 0},  // the cursor blinks in column 51
    {6, 1, std::string(80, ' '), -1, 0},   // no prompt of an earlier pass
    {9, 1, std::string(80, ' '), -1, 0},
    {25, 1, std::string(80, ' '), -1, 0},
};
// Row 24 must be blank, with the main menu's "Hit <Enter> to Quit" gone.
inline const std::vector<expected_cells> existing_file_prompt_cells = {
    {6, 1, "EXISTING FileName [d][\\path\\]FileName: ", 2, 0},
    {24, 1, std::string(80, ' '), -1, 0},
};
inline const std::vector<expected_cells> new_file_prompt_cells = {
    {9, 1, "NEW FileName [d][\\path\\]FileName: ", 2, 0},
};

}  // namespace bitfile_screen

}  // namespace window_tests
