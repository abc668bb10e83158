/*
 * Exercises the text helpers of the help desk directly, with no server running: UTF-8 checks,
 * field rules, HTML escaping, cookie headers, random tokens and form tokens. Each test builds its
 * own inputs and shares no state with the others, so their order does not matter. Where many
 * inputs go through one function they sit in a table, and SCOPED_TRACE names the row that failed.
 * The EXPECT macros let the remaining rows run after a failure.
 */
#include "Cookies.h"
#include "CsrfGuard.h"
#include "FormInput.h"
#include "Html.h"
#include "Tokens.h"
#include "Utf8.h"

#include <gtest/gtest.h>

namespace helpdesk {
namespace {

TEST(TextTest, Utf8ValidationFollowsTheStandard) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"客服-管理端", true},
        {"\xF0\x9F\x98\x80", true},  // U+1F600, four bytes
        {"\xC3", false},             // cut short
        {"\xC3\x28", false},         // not a continuation byte
        {"\x80", false},             // continuation without a lead
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong '/'
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xFF", false},
    };
    for (const auto& row : cases) {
        // Several rows are not valid UTF-8, so the trace shows a printable form and not the raw
        // bytes.
        SCOPED_TRACE(::testing::PrintToString(std::string(row.bytes)));
        EXPECT_EQ(isValidUtf8(row.bytes), row.valid);
    }
    // The text is 1 + 3 + 3 + 4 = 11 bytes but four code points, so a count of bytes would fail
    // here.
    EXPECT_EQ(codePointCount("a客服😀"), 4u);
    EXPECT_EQ(firstCodePoints("a客服😀", 2), "a客");
    EXPECT_EQ(firstCodePoints("a客", 5), "a客");
    EXPECT_EQ(firstCodePoints("客服", 0), "");
}

TEST(TextTest, FieldsAreMeasuredInCharacters) {
    std::string chinese;
    // Thirty-two three-byte characters make 96 bytes and still pass; one more is too long, which
    // shows that the limit counts characters.
    for (int i = 0; i < 32; ++i) {
        chinese += "字";
    }
    EXPECT_EQ(checkField(chinese, kNameRule), FieldProblem::None);
    EXPECT_EQ(checkField(chinese + "字", kNameRule), FieldProblem::TooLong);
    EXPECT_EQ(checkField("a\tb", kNameRule), FieldProblem::Malformed);
    EXPECT_EQ(checkField("a\tb\r\nc", kMessageRule), FieldProblem::None);
    EXPECT_EQ(checkField("a\x7F", kMessageRule), FieldProblem::Malformed);
    // The explicit length keeps the NUL inside the string; without it the text would end at "a"
    // and be a valid message.
    EXPECT_EQ(checkField(std::string("a\0b", 3), kMessageRule), FieldProblem::Malformed);
    EXPECT_EQ(checkField(" \t\r\n", kMessageRule), FieldProblem::Missing);
}

TEST(TextTest, HtmlEscapingCoversContentAndAttributes) {
    // The ampersand of an existing entity is escaped again, so the reader sees the text exactly as
    // it was typed.
    EXPECT_EQ(escapeHtml("<a href=\"x\" title='y'>&amp;</a>"),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
    EXPECT_EQ(escapeHtml("客服 plain"), "客服 plain");
}

TEST(TextTest, CookieHeaderParsing) {
    const struct {
        const char* header;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"kfsession=abc", "kfsession", "abc"},
        {"a=1; kfsession=abc; b=2", "kfsession", "abc"},
        {"a=1;kfsession = abc ;b=2", "kfsession", "abc"},
        {"kfsession=\"abc\"", "kfsession", "abc"},
        {"xkfsession=abc; kfsessionx=def", "kfsession", std::nullopt},
        {"kfsession", "kfsession", std::nullopt},
        {"", "kfsession", std::nullopt},
        {"kfsession=; other=1", "kfsession", ""},
    };
    // The rows keep two results apart: nullopt when the cookie is absent or has no equals sign,
    // and "" when it is there with an empty value.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.header);
        EXPECT_EQ(cookieValue(row.header, row.name), row.value);
    }
    EXPECT_EQ(setCookie("kfsession", "abc", false),
              "kfsession=abc; Path=/Lumrek/; HttpOnly; SameSite=Lax");
    EXPECT_EQ(clearCookie("kfsession", false),
              "kfsession=; Path=/Lumrek/; HttpOnly; SameSite=Lax; Max-Age=0");
    EXPECT_EQ(setCookie("kfsession", "abc", true),
              "kfsession=abc; Path=/Lumrek/; HttpOnly; SameSite=Lax; Secure");
    EXPECT_EQ(clearCookie("kfsession", true),
              "kfsession=; Path=/Lumrek/; HttpOnly; SameSite=Lax; Secure; Max-Age=0");
}

TEST(TextTest, TokensAreFreshAndRecognised) {
    const auto first = randomToken();
    const auto second = randomToken();
    EXPECT_NE(first, second);
    EXPECT_TRUE(isWellFormedToken(first));
    EXPECT_FALSE(isWellFormedToken(first.substr(1)));
    // The added character restores the length, so only the character itself can cause the refusal.
    EXPECT_FALSE(isWellFormedToken(first.substr(1) + "="));
    EXPECT_FALSE(isWellFormedToken(first.substr(1) + ";"));
    EXPECT_EQ(tokenDigest(first).size(), 32u);
    EXPECT_NE(tokenDigest(first), tokenDigest(second));
    const auto password = randomPassword(12);
    EXPECT_EQ(password.size(), 12u);
    EXPECT_EQ(password.find_first_of("0O1lI"), std::string::npos);
}

TEST(TextTest, FormTokensBindPurposeCookieAndKey) {
    const CsrfGuard guard(std::string(32, 'k'));
    const CsrfGuard otherKey(std::string(32, 'K'));
    const auto token = guard.tokenFor(CsrfGuard::Purpose::Visitor, "cookie-a");
    // This call is the accepted baseline; each refusal below changes one thing in it: the cookie,
    // the purpose, the key or the token.
    EXPECT_TRUE(guard.verify(CsrfGuard::Purpose::Visitor, "cookie-a", token));
    EXPECT_FALSE(guard.verify(CsrfGuard::Purpose::Visitor, "cookie-b", token));
    EXPECT_FALSE(guard.verify(CsrfGuard::Purpose::Session, "cookie-a", token));
    EXPECT_FALSE(otherKey.verify(CsrfGuard::Purpose::Visitor, "cookie-a", token));
    EXPECT_FALSE(guard.verify(CsrfGuard::Purpose::Visitor, "cookie-a", ""));
    EXPECT_FALSE(guard.verify(CsrfGuard::Purpose::Visitor, "cookie-a", token + "A"));
}

} // namespace
} // namespace helpdesk
