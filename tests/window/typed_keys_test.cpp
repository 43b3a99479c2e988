// The window's key presses turned into key texts, without a display: each case is the
// keys as the X keyboard gives them (keysym, XLookupString's Latin-1 text, modifiers) and
// the key texts the programs read, on the compose tables that the system installs.

#include "runtime/desktop/typed_keys.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/support/temporary_folder.hpp"

namespace rt {
namespace {

using test_support::PrintTo;

constexpr key_modifiers none{};
constexpr key_modifiers shift{true, false, false};
constexpr key_modifiers ctrl{false, true, false};
constexpr key_modifiers alt{false, false, true};

struct pressed {
  std::uint32_t keysym;
  const char* latin1_text;
  key_modifiers modifiers = none;
};

// Each key text as hexadecimal bytes, the texts one after the other: "e9, 00 4b".
std::string describe(const std::vector<key_text>& texts) {
  std::string description;
  for (const key_text& text : texts) {
    if (!description.empty()) description += ", ";
    for (int i = 0; i < text.length; ++i) {
      char digits[4];
      std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : " %02x", unsigned(text.bytes[std::size_t(i)]));
      description += digits;
    }
  }
  return description;
}

std::string typed(typed_keys& keys, const std::vector<pressed>& presses) {
  std::vector<key_text> texts;
  for (const pressed& each : presses) {
    const std::vector<key_text> given = keys.press({each.keysym, each.latin1_text, each.modifiers});
    texts.insert(texts.end(), given.begin(), given.end());
  }
  return describe(texts);
}

// A variable of the environment set, or unset when `value` is nothing, for the test's
// time; as it was afterwards.
class environment_setting {
 public:
  environment_setting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~environment_setting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  environment_setting(const environment_setting&) = delete;
  environment_setting& operator=(const environment_setting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The system's compose tables alone: no compose file of the user's, from a home without
// one.
class typed_keys_test : public ::testing::Test {
 protected:
  test_support::temporary_folder home_;
  environment_setting home_setting_{"HOME", home_.path().string()};
  environment_setting config_setting_{"XDG_CONFIG_HOME", home_.path().string()};
  environment_setting compose_file_setting_{"XCOMPOSEFILE", std::nullopt};
};

// The locale unset, as in CI: the C locale.
class in_the_c_locale : public typed_keys_test {
 protected:
  environment_setting all_{"LC_ALL", std::nullopt};
  environment_setting ctype_{"LC_CTYPE", std::nullopt};
  environment_setting lang_{"LANG", std::nullopt};
};

struct sequence_case {
  const char* name;
  std::vector<pressed> presses;
  const char* expected;
};

const pressed dead_acute{XKB_KEY_dead_acute, "\xb4"};
const pressed dead_grave{XKB_KEY_dead_grave, "`"};
const pressed dead_circumflex{XKB_KEY_dead_circumflex, "^"};
const pressed dead_diaeresis{XKB_KEY_dead_diaeresis, "\xa8", shift};

const sequence_case sequence_cases[] = {
    // Dead keys that combine with the next key.
    {"acute_then_e", {dead_acute, {XKB_KEY_e, "e"}}, "e9"},
    {"acute_then_shift_and_capital_e",
     {dead_acute, {XKB_KEY_Shift_L, ""}, {XKB_KEY_E, "E", shift}}, "c9"},
    {"circumflex_then_e", {dead_circumflex, {XKB_KEY_e, "e"}}, "ea"},
    {"diaeresis_then_u", {dead_diaeresis, {XKB_KEY_u, "u"}}, "fc"},
    {"acute_twice_is_the_mark", {dead_acute, dead_acute}, "b4"},
    {"acute_then_blank_as_the_compose_table_has_it", {dead_acute, {XKB_KEY_space, " "}}, "27"},
    {"compose_key_sequence", {{XKB_KEY_Multi_key, ""}, {XKB_KEY_C, "C", shift}, {XKB_KEY_equal, "="}}, "80"},
    {"letter_composed_beyond_the_code_page", {dead_circumflex, {XKB_KEY_w, "w"}}, ""},
    // A key that does not continue the sequence: the mark, then the key.
    {"acute_then_x", {dead_acute, {XKB_KEY_x, "x"}}, "b4, 78"},
    {"grave_then_acute", {dead_grave, dead_acute}, "60, b4"},
    {"acute_then_backspace", {dead_acute, {XKB_KEY_BackSpace, "\b"}}, "b4, 08"},
    {"acute_then_enter", {dead_acute, {XKB_KEY_Return, "\r"}}, "b4, 0d"},
    // Keys that take no part leave the dead key waiting.
    {"acute_left_o", {dead_acute, {XKB_KEY_Left, ""}, {XKB_KEY_o, "o"}}, "00 4b, f3"},
    {"acute_ctrl_a_i", {dead_acute, {XKB_KEY_a, "\x01", ctrl}, {XKB_KEY_i, "i"}}, "01, ed"},
    {"alt_with_a_dead_key_is_its_mark", {{XKB_KEY_dead_acute, "\xb4", alt}, {XKB_KEY_e, "e"}}, "b4, 65"},
    // Characters beyond Latin-1.
    {"euro_sign", {{XKB_KEY_EuroSign, ""}}, "80"},
    {"oe_ligature", {{XKB_KEY_OE, "", shift}}, "8c"},
    {"letter_beyond_the_code_page", {{XKB_KEY_Cyrillic_a, ""}}, ""},
    // Keys as the key table gives them.
    {"letters", {{XKB_KEY_a, "a"}, {XKB_KEY_Z, "Z", shift}, {XKB_KEY_adiaeresis, "\xe4"}}, "61, 5a, e4"},
    {"ctrl_letters",
     {{XKB_KEY_a, "\x01", ctrl}, {XKB_KEY_h, "\b", ctrl}, {XKB_KEY_i, "\t", ctrl}, {XKB_KEY_m, "\r", ctrl}},
     "01, 08, 09, 0d"},
    {"escape_enter_backspace_tab",
     {{XKB_KEY_Escape, "\x1b"}, {XKB_KEY_Return, "\r"}, {XKB_KEY_BackSpace, "\b"}, {XKB_KEY_Tab, "\t"}},
     "1b, 0d, 08, 09"},
    {"shift_tab", {{XKB_KEY_ISO_Left_Tab, "", shift}}, "00 0f"},
    {"delete", {{XKB_KEY_Delete, "\x7f"}, {XKB_KEY_Delete, "\x7f", ctrl}, {XKB_KEY_KP_Delete, ""}},
     "00 53, 00 93, 00 53"},
    {"alt_letter_digit_enter", {{XKB_KEY_q, "q", alt}, {XKB_KEY_1, "1", alt}, {XKB_KEY_Return, "\r", alt}},
     "00 10, 00 78"},
    {"function_keys", {{XKB_KEY_F1, ""}, {XKB_KEY_F1, "", shift}, {XKB_KEY_F12, "", alt}}, "00 3b, 00 54, 00 8c"},
    {"keypad", {{XKB_KEY_KP_Home, ""}, {XKB_KEY_KP_Next, ""}, {XKB_KEY_KP_5, "5"}, {XKB_KEY_KP_Begin, ""}},
     "00 47, 00 51, 35"},
    {"keys_without_a_text",
     {{XKB_KEY_Shift_L, ""}, {XKB_KEY_ISO_Level3_Shift, ""}, {XKB_KEY_Pause, ""}, {XKB_KEY_Num_Lock, ""}}, ""},
};

class sequence_test : public in_the_c_locale, public ::testing::WithParamInterface<sequence_case> {};

TEST_P(sequence_test, gives_the_key_texts_in_order) {
  typed_keys keys;
  EXPECT_EQ(typed(keys, GetParam().presses), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(keys, sequence_test, ::testing::ValuesIn(sequence_cases), test_support::case_name{});

TEST_F(in_the_c_locale, a_sequence_ends_with_its_result_and_the_next_starts_afresh) {
  typed_keys keys;
  const pressed e{XKB_KEY_e, "e"};
  EXPECT_EQ(typed(keys, {dead_acute, e, e, dead_acute, {XKB_KEY_x, "x"}, e}), "e9, 65, b4, 78, 65");
}

// The locale as the environment names it, the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty, on tables of the test's own where acute then e gives é in the C
// locale (which libxkbcommon takes to be en_US.UTF-8) and ë in xx_XX.UTF-8.
struct locale_case {
  const char* name;
  std::optional<std::string> lc_all, lc_ctype, lang;
  const char* expected;  // of acute then e
};

const locale_case locale_cases[] = {
    {"unset", std::nullopt, std::nullopt, std::nullopt, "e9"},
    {"empty", "", "", "", "e9"},
    {"lang", std::nullopt, std::nullopt, "xx_XX.UTF-8", "eb"},
    {"lc_ctype_before_lang", std::nullopt, "xx_XX.UTF-8", "en_US.UTF-8", "eb"},
    {"lc_all_before_lc_ctype", "xx_XX.UTF-8", "en_US.UTF-8", std::nullopt, "eb"},
    {"empty_lc_all_is_unset", "", std::nullopt, "xx_XX.UTF-8", "eb"},
    {"locale_without_a_table_takes_the_c_locales", std::nullopt, std::nullopt, "zz_ZZ.UTF-8", "e9"},
};

class locale_test : public typed_keys_test, public ::testing::WithParamInterface<locale_case> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tables_ / "en_US.UTF-8");
    std::filesystem::create_directories(tables_ / "xx");
    test_support::write_file(tables_ / "compose.dir", "en_US.UTF-8/Compose: en_US.UTF-8\nxx/Compose: xx_XX.UTF-8\n");
    test_support::write_file(tables_ / "en_US.UTF-8/Compose", "<dead_acute> <e> : \"\u00e9\"\n");
    test_support::write_file(tables_ / "xx/Compose", "<dead_acute> <e> : \"\u00eb\"\n");
  }

  std::filesystem::path tables_ = home_ / "locale";
  environment_setting folder_{"XLOCALEDIR", tables_.string()};
};

TEST_P(locale_test, picks_the_compose_table) {
  const locale_case& test = GetParam();
  environment_setting all("LC_ALL", test.lc_all);
  environment_setting ctype("LC_CTYPE", test.lc_ctype);
  environment_setting lang("LANG", test.lang);
  typed_keys keys;
  EXPECT_EQ(typed(keys, {dead_acute, {XKB_KEY_e, "e"}}), test.expected);
}

INSTANTIATE_TEST_SUITE_P(environments, locale_test, ::testing::ValuesIn(locale_cases), test_support::case_name{});

TEST_F(in_the_c_locale, without_compose_tables_each_key_types_alone) {
  environment_setting folder("XLOCALEDIR", (home_ / "nothing").string());
  typed_keys keys;
  EXPECT_EQ(typed(keys, {dead_acute, {XKB_KEY_e, "e"}}), "b4, 65");
}

}  // namespace
}  // namespace rt
