// The Group Policy templates shipped beside the MSI name only registry keys and values that the
// client reads, and every policy the client reads has its template.

#include "common/Policies.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace app::test {
namespace {

std::string templateText() {
    std::ifstream in(ORVANEKF_POLICY_TEMPLATES "/Orvanekf.admx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every value of the attribute in the text, in the order they stand.
std::vector<std::string> attributes(const std::string& text, const std::string& name) {
    std::vector<std::string> found;
    const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(PolicyTemplates, NameTheKeyAndTheValuesTheClientReadsAndNoOthers) {
    const std::string text = templateText();
    ASSERT_FALSE(text.empty()) << "no template at " ORVANEKF_POLICY_TEMPLATES;
    const std::vector<std::string> keys = attributes(text, "key");
    EXPECT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        EXPECT_EQ(key, common::kPolicyKey);
    }
    std::set<std::string> clientNames;
    for (const common::Policies::Name& name : common::Policies::names()) {
        clientNames.insert(name.name);
    }
    const std::vector<std::string> valueNames = attributes(text, "valueName");
    EXPECT_EQ(std::set<std::string>(valueNames.begin(), valueNames.end()), clientNames);
    EXPECT_EQ(valueNames.size(), clientNames.size()) << "each value has one policy";
}

} // namespace
} // namespace app::test
