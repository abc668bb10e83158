// The contract suite's harness for the simulated platform: virtual time, and an HTTP responder
// that answers the contract server's endpoints.

#include "ContractHarness.h"
#include "platform/sim/SimControls.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"
#include "toolkit/Form.h"
#include "toolkit/TransferBounds.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace toolkit::test {

namespace {

const std::string kBase = "http://contract.test/";

// The contract server's endpoints of a misbehaving server.
const std::set<std::string> kFaults = {"hang",     "stall",     "reset", "drip",
                                       "badchunk", "malformed", "loop"};

std::map<std::string, std::string> queryOf(const std::string& url) {
    std::map<std::string, std::string> query;
    const auto q = url.find('?');
    if (q == std::string::npos) {
        return query;
    }
    std::string rest = url.substr(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
    }
    return query;
}

std::string payload(std::size_t n) {
    std::string body;
    while (body.size() < n) {
        body += "0123456789";
    }
    return body.substr(0, n);
}

class SimHarness final : public ContractHarness {
public:
    SimHarness() {
        // The browser's loads fail as the contract server and a refused port would make them.
        m_sim.pageFailure = [](const std::string& url) -> std::optional<toolkit::LoadFailure> {
            if (!url.starts_with(kBase)) {
                return toolkit::LoadFailure{"", toolkit::LoadError::CannotConnect, 0};
            }
            const std::string name = url.substr(kBase.size(), url.find('?') - kBase.size());
            auto query = queryOf(url);
            if (name == "status" && query.contains("code") && std::stoi(query["code"]) >= 400) {
                return toolkit::LoadFailure{"", toolkit::LoadError::ErrorAnswer,
                                            std::stoi(query["code"])};
            }
            return std::nullopt;
        };
        m_sim.responder = [](const std::string& url) {
            platform::sim::HttpAnswer answer;
            answer.delayMs = 20;
            if (!url.starts_with(kBase)) {
                // refused: an empty body, no error, and no answer
                answer.status = toolkit::TransferOutcome::kTransferFailed;
                return answer;
            }
            const std::string name = url.substr(kBase.size(), url.find('?') - kBase.size());
            auto query = queryOf(url);
            const std::size_t n = query.contains("n") ? std::stoul(query["n"]) : 0;
            if (name == "body") {
                answer.body = payload(n);
            } else if (name == "status") {
                answer.body = payload(n);
                answer.status = query.contains("code") ? std::stoi(query["code"]) : 500;
            } else if (name == "slow") {
                answer.body = payload(n);
                answer.delayMs = std::stol(query["ms"]);
                if (answer.delayMs > toolkit::kTransferFirstByteMs) {
                    answer = {};
                    answer.delayMs = toolkit::kTransferFirstByteMs;
                    answer.status = toolkit::TransferOutcome::kTransferFailed;
                }
            } else if (name == "endless") {
                answer.body = payload(std::size_t{1} << 20);
            } else if (name == "redirect" &&
                       n <= static_cast<std::size_t>(toolkit::kTransferMaxRedirects)) {
                answer.body = payload(10);
                answer.finalUrl = kBase + "body?n=10";
            } else if (name == "open") {
                answer.body = std::to_string(1); // the only connection is this one
            } else if (kFaults.contains(name) || name == "redirect" || name == "goto") {
                // What a real control gives for a misbehaving server at worst: an empty body
                // when its total time-out is up. So it gives for too many redirects, and for
                // the suite's one redirect by address, which leads past the total bound.
                answer.delayMs = toolkit::kTransferTotalMs;
                answer.status = toolkit::TransferOutcome::kTransferFailed;
            }
            return answer;
        };
    }

    toolkit::Platform& platform() override { return m_sim; }
    void pump(int ms) override { m_sim.advance(ms); }
    std::string httpBase() override { return kBase; }
    std::string refusedUrl() override { return "http://127.0.0.1:9/"; }
    void post(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
              toolkit::LPARAM lParam) override {
        m_sim.send(hWnd, msg, wParam, lParam);
    }
    Geometry geometry(toolkit::Form& form, toolkit::WebBrowser& browser) override {
        const platform::sim::SimWindow& window = *m_sim.window(form.hWnd());
        return {window.visible() ? window.frame() : toolkit::PixelRect{}, window.spec().clientWidth,
                window.spec().clientHeight,
                dynamic_cast<platform::sim::SimBrowser&>(browser.native()).bounds()};
    }
    std::string folder() override { return m_sim.appPath(); }
    std::vector<std::string> desktopOpened() override { return m_sim.desktopOpened; }
    std::string registryKeyWith(const std::vector<RegistryEntry>& values) override {
        const std::string key = "Software\\OrvanekfContract";
        for (const RegistryEntry& value : values) {
            m_sim.setRegistryValue(
                toolkit::HKEY_CURRENT_USER, key, value.name,
                {value.type, value.type == toolkit::REG_SZ ? value.data + '\0' : value.data});
        }
        return key;
    }

    void pageTitle(const std::string& url, const std::string& title) {
        m_sim.pageTitles[url] = title;
    }

private:
    platform::sim::SimPlatform m_sim;
};

} // namespace

std::unique_ptr<ContractHarness> makeHarness() {
    auto harness = std::make_unique<SimHarness>();
    // The simulated browser shows the titles that the contract server's page endpoint would.
    for (const char* title : {"Contract", "客服-管理端"}) {
        harness->pageTitle(pageUrl(kBase, title), title);
    }
    return harness;
}

} // namespace toolkit::test
