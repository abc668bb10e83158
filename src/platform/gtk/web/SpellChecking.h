#pragma once

// Spell checking in the pages' text fields, by WebKit's own checker (Enchant, with the
// dictionaries the machine has: hunspell-en-us and the like), in the agent's languages.
// WebKit loads the dictionaries it finds and leaves out a language that has none, so a
// language without a dictionary costs nothing and checks nothing.
//
// Contract: UI thread; called once for the shared web context when it is made.

#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace platform::gtk {

// The languages to check, from the locale's language names as GLib gives them (the LANGUAGE
// list first, then LC_MESSAGES' and LANG's, each from the most to the least specific:
// "zh_CN.UTF-8", "zh_CN", "zh", "C"), in that order: those names without an encoding or a
// modifier, and American English after them when no English is among them. The agents of a
// Chinese help desk write English to many visitors, and Chinese needs no spelling dictionary.
std::vector<std::string> spellingLanguages(const gchar* const* localeNames);

void checkSpelling(WebKitWebContext* context);
// checkSpelling once the main loop has nothing more urgent to do. Loading a dictionary takes
// WebKit tens of milliseconds on the loop's thread (about 40 ms for American English on the
// machine measured in bench/), which made at start would come before the login window is first
// shown; the agent types into a page well after it is.
void checkSpellingWhenIdle(WebKitWebContext* context);

} // namespace platform::gtk
