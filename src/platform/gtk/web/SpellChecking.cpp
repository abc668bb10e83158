/*
 * Picks the spelling languages out of the locale's names and hands them to a web context, either
 * at once or from a low-priority idle source.
 */
#include "platform/gtk/web/SpellChecking.h"

#include <algorithm>
#include <string_view>

namespace platform::gtk {

namespace {

constexpr const char* kEnglish = "en_US";

} // namespace

std::vector<std::string> spellingLanguages(const gchar* const* localeNames) {
    std::vector<std::string> languages;
    bool english = false;
    // "zh_CN.UTF-8", "zh_CN", "zh", "C" gives "zh_CN", "zh" and then "en_US"; a null or empty list
    // gives "en_US" alone.
    for (const gchar* const* name = localeNames; name && *name; ++name) {
        const std::string_view language = *name;
        if (language.empty() || language == "C" || language == "POSIX" ||
            language.find_first_of(".@") != std::string_view::npos ||
            std::find(languages.begin(), languages.end(), language) != languages.end()) {
            continue;
        }
        // A plain "en" or "en_GB" counts too, and then "en_US" is not added.
        english = english || language.starts_with("en");
        languages.emplace_back(language);
    }
    if (!english) {
        languages.emplace_back(kEnglish);
    }
    return languages;
}

void checkSpelling(WebKitWebContext* context) {
    const std::vector<std::string> languages = spellingLanguages(g_get_language_names());
    std::vector<const gchar*> names;
    for (const std::string& language : languages) {
        // These pointers borrow from `languages`, which must stay unchanged until WebKit has been
        // given the array.
        names.push_back(language.c_str());
    }
    names.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, names.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void checkSpellingWhenIdle(WebKitWebContext* context) {
    // The source holds its own reference to the context until it is removed, so the context is
    // still alive when the callback runs.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) {
            checkSpelling(static_cast<WebKitWebContext*>(data));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(context), g_object_unref);
}

} // namespace platform::gtk
