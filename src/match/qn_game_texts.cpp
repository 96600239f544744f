#include "fpsclient/match/qn_game_texts.h"

#include "fpsclient/platform/engine/game_state.h"

namespace fpsclient {

namespace {

// Constant, so it is there before any code could read the table.
constexpr std::array<std::string_view, qn_GameTexts::kRandomNameCount> kRandomNames{
    "Aaron", "Abel",  "Ada",   "Adrian", "Agnes", "Alba",  "Aldo",  "Alma",  "Amos",  "Anders",
    "Anika", "Anton", "Arlo",  "Astrid", "Axel",  "Bea",   "Bruno", "Carla", "Cyrus", "Dalia",
    "Dario", "Dora",  "Edda",  "Elias",  "Elsa",  "Emil",  "Enzo",  "Esme",  "Ezra",  "Felix",
    "Flora", "Frida", "Gael",  "Greta",  "Gus",   "Hana",  "Hugo",  "Ida",   "Igor",  "Ines",
    "Ivan",  "Jada",  "Jonas", "Juno",   "Kai",   "Kira",  "Lars",  "Lena",  "Leo",   "Liv",
    "Luca",  "Lydia", "Mara",  "Marco",  "Mila",  "Milo",  "Nadia", "Nico",  "Nina",  "Noah",
    "Nora",  "Olaf",  "Olga",  "Oscar",  "Otto",  "Paula", "Pia",   "Quinn", "Rafa",  "Rosa",
    "Rune",  "Sami",  "Sara",  "Silas",  "Sofia", "Tara",  "Teo",   "Tilda", "Tomas", "Una",
    "Vera",  "Vito",  "Wanda", "Yara",   "Yusuf", "Zara",  "Zeno"};

}  // namespace

qn_GameTexts::qn_GameTexts() : RandomNames(kRandomNames) {}

qn_GameTexts& qn_GameTexts::Get() {
  // Its texts may be rewritten, so each game has a table of its own.
  static engine::PerGame<qn_GameTexts> table;
  return *table;
}

}  // namespace fpsclient
