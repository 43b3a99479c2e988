#pragma once
// What pixeltext writes on its screens and the keys it compares: the fixed texts, the
// colours they are written in and the codes of the control keys.

#include <array>
#include <string_view>

#include "runtime/core/state/palette.hpp"

namespace pixeltext {

namespace colour = rt::colour;

namespace key_code {
inline constexpr char backspace = 8;
inline constexpr char tab = 9;
inline constexpr char enter = 13;  // also the carriage return stored for it
inline constexpr char esc = 27;
}  // namespace key_code

using rt::coloured_text;

namespace texts {
inline constexpr std::string_view title = "TEXT TO PIXELS & PIXELS TO TEXT";
inline constexpr std::string_view quit_hint = "Hit <Enter> to Quit";
// Row 3 from column 1; the cursor ends in column 39, where the choice is echoed.
inline constexpr std::array<coloured_text, 4> menu_line = {{
    {"<T>", colour::yellow},
    {"ext to Pixels or ", colour::green},
    {"<P>", colour::yellow},
    {"ixels to Text: ", colour::green},
}};
inline constexpr std::string_view editor_hint = "Start Typing Above This Line - Hit <Esc> When Done";
inline constexpr std::string_view existing_file_prompt = "EXISTING File [d:][\\path\\]FileName.txt: ";
inline constexpr std::string_view go_back_hint = "Hit <Enter> to Go Back";
inline constexpr std::string_view restart_hint = "Hit <Enter> to Restart";
inline constexpr std::string_view save_question = "Save Binary Pixel Data to New File? ";
inline constexpr std::string_view yes_no_choices = "(Y/N)";
// Covers the five cells of "(Y/N)" exactly.
inline constexpr std::string_view yes_echo = "<Y>  ";
inline constexpr std::string_view new_file_prompt = "NEW File [d:][\\path\\]FileName.txt: ";
}  // namespace texts

}  // namespace pixeltext
