#include "typed_keys.hpp"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace rt {

namespace {

struct special_keysym {
  xkb_keysym_t keysym;
  special_key key;
};

// The keys that type no character and give a key text, as FreeGLUT names them; the
// keypad's keys with Num Lock off are the keys they stand for. Other keys (lone
// modifiers, Num Lock, Pause) give nothing.
constexpr std::array<special_keysym, 31> special_keysyms{{
    {XKB_KEY_F1, special_key::f1},
    {XKB_KEY_F2, special_key::f2},
    {XKB_KEY_F3, special_key::f3},
    {XKB_KEY_F4, special_key::f4},
    {XKB_KEY_F5, special_key::f5},
    {XKB_KEY_F6, special_key::f6},
    {XKB_KEY_F7, special_key::f7},
    {XKB_KEY_F8, special_key::f8},
    {XKB_KEY_F9, special_key::f9},
    {XKB_KEY_F10, special_key::f10},
    {XKB_KEY_F11, special_key::f11},
    {XKB_KEY_F12, special_key::f12},
    {XKB_KEY_Left, special_key::left},
    {XKB_KEY_KP_Left, special_key::left},
    {XKB_KEY_Right, special_key::right},
    {XKB_KEY_KP_Right, special_key::right},
    {XKB_KEY_Up, special_key::up},
    {XKB_KEY_KP_Up, special_key::up},
    {XKB_KEY_Down, special_key::down},
    {XKB_KEY_KP_Down, special_key::down},
    {XKB_KEY_Prior, special_key::page_up},
    {XKB_KEY_KP_Prior, special_key::page_up},
    {XKB_KEY_Next, special_key::page_down},
    {XKB_KEY_KP_Next, special_key::page_down},
    {XKB_KEY_Home, special_key::home},
    {XKB_KEY_KP_Home, special_key::home},
    {XKB_KEY_End, special_key::end},
    {XKB_KEY_KP_End, special_key::end},
    {XKB_KEY_Insert, special_key::insert},
    {XKB_KEY_KP_Insert, special_key::insert},
    {XKB_KEY_KP_Delete, special_key::delete_key},  // Delete itself types 127
}};

std::optional<special_key> special_key_of(xkb_keysym_t keysym) {
  const auto row = std::find_if(special_keysyms.begin(), special_keysyms.end(),
                                [keysym](const special_keysym& each) { return each.keysym == keysym; });
  if (row == special_keysyms.end()) return std::nullopt;
  return row->key;
}

// What the key types alone. Shift+Tab types nothing in X, but is Tab to the key table,
// which tells it by its Shift.
std::optional<char32_t> own_character(const key_press& key) {
  if (!key.latin1_text.empty()) return static_cast<unsigned char>(key.latin1_text.front());
  if (key.keysym == XKB_KEY_ISO_Left_Tab) return U'\t';
  const char32_t character = xkb_keysym_to_utf32(key.keysym);
  if (character != 0) return character;
  return std::nullopt;
}

bool is_dead_or_compose_key(xkb_keysym_t keysym) {
  return (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_longsolidusoverlay) ||
         keysym == XKB_KEY_Multi_key;
}

// The characters of a compose table's result, which libxkbcommon gives in valid UTF-8.
std::u32string characters_of(std::string_view utf8) {
  std::u32string characters;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
      character = (character << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    characters += character;
    at += length;
  }
  return characters;
}

std::string composed_utf8(xkb_compose_state* state) {
  const int length = xkb_compose_state_get_utf8(state, nullptr, 0);
  std::string utf8(std::size_t(std::max(length, 0)) + 1, '\0');
  xkb_compose_state_get_utf8(state, utf8.data(), utf8.size());
  utf8.resize(std::size_t(std::max(length, 0)));
  return utf8;
}

// The locale as the C library would take it from the environment; the programs never
// set one of their own.
const char* users_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

typed_keys::typed_keys() : context_(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES)) {
  if (context_ == nullptr) return;
  // A locale without a table falls back to the C locale's, without a word.
  xkb_context_set_log_level(context_, XKB_LOG_LEVEL_CRITICAL);
  for (const char* locale : {users_locale(), "C"}) {
    table_ = xkb_compose_table_new_from_locale(context_, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table_ != nullptr) break;
  }
  if (table_ != nullptr) state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
}

typed_keys::~typed_keys() {
  xkb_compose_state_unref(state_);
  xkb_compose_table_unref(table_);
  xkb_context_unref(context_);
}

void typed_keys::give_alone(const key_press& key, std::vector<key_text>& texts) const {
  std::optional<key_text> text;
  if (const std::optional<char32_t> character = own_character(key)) {
    text = key_from_typed_character(*character, key.modifiers);
  } else if (const std::optional<special_key> special = special_key_of(key.keysym)) {
    text = key_from_special(*special, key.modifiers);
  }
  if (text) texts.push_back(*text);
}

std::vector<key_text> typed_keys::press(const key_press& key) {
  std::vector<key_text> texts;
  const bool composes = state_ != nullptr && !key.modifiers.ctrl && !key.modifiers.alt &&
                        (own_character(key) || is_dead_or_compose_key(key.keysym));
  if (!composes || xkb_compose_state_feed(state_, key.keysym) == XKB_COMPOSE_FEED_IGNORED) {
    give_alone(key, texts);
    return texts;
  }
  switch (xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_NOTHING:
      give_alone(key, texts);
      break;
    case XKB_COMPOSE_COMPOSING:
      give_alone(key, held_back_);
      break;
    case XKB_COMPOSE_COMPOSED: {
      std::u32string characters = characters_of(composed_utf8(state_));
      const char32_t of_keysym = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(state_));
      if (characters.empty() && of_keysym != 0) characters += of_keysym;  // a result given as a keysym alone
      for (const char32_t character : characters) {
        if (const auto text = key_from_typed_character(character, key.modifiers)) texts.push_back(*text);
      }
      held_back_.clear();
      xkb_compose_state_reset(state_);
      break;
    }
    case XKB_COMPOSE_CANCELLED:
      texts.swap(held_back_);
      give_alone(key, texts);
      xkb_compose_state_reset(state_);
      break;
  }
  return texts;
}

}  // namespace rt
