#pragma once
// sitesim in this process on a free loopback port, with every fetch of the
// core routed to it, a profile and a working folder of its own; all undone
// when it goes. For benchmarks that measure the client against the site.

#include "SiteServer.h"
#include "TestSupport.h"

#include "net/PageFetch.h"

#include <string>

namespace kelo::bench {

class InProcessSite {
public:
    InProcessSite() : working_(scratch_.path()), saved_(CurrentFetchTuning()) {
        std::string error;
        started_ = site_.Start(0, error);
        FetchTuning tuning;
        tuning.connectTimeoutSeconds = 5;
        tuning.stallSeconds = 10;
        tuning.connectToPort = "127.0.0.1:" + std::to_string(site_.Port());
        tuning.cookieFile = scratch_ / "cookies.txt";
        SetFetchTuning(tuning);
    }
    ~InProcessSite() { SetFetchTuning(saved_); }
    InProcessSite(const InProcessSite&) = delete;
    InProcessSite& operator=(const InProcessSite&) = delete;

    bool Started() const { return started_; }
    sitesim::SiteServer& Site() { return site_; }
    const test::TempDir& Scratch() const { return scratch_; }

private:
    sitesim::SiteServer site_{sitesim::SiteOptions{}};
    test::TempDir scratch_;
    test::ScopedProfile profile_;
    test::ScopedWorkingFolder working_;
    FetchTuning saved_;
    bool started_ = false;
};

} // namespace kelo::bench
