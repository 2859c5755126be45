// The control host's page switches: a description written as markup, as a
// seller may write one, and the reports that a page's scripts send back.

#include "SiteServer.h"
#include "TextCodec.h"

#include <httplib.h>

#include <mutex>

namespace sitesim {

void SiteServer::AnswerPageControl(const SiteRequest& request, httplib::Response& response)
{
    if (request.path == "/report") {
        // Everything after "?", decoded: the script chooses what it says.
        std::string report;
        for (const auto& [name, value] : request.query)
            report += (report.empty() ? "" : "&") + name + "=" + TextCodec::FormDecode(value);
        std::lock_guard lock(reportsMutex_);
        reports_.push_back(report);
        response.set_content("ok\n", "text/plain");
        return;
    }
    if (request.path == "/reports") {
        std::string text;
        {
            std::lock_guard lock(reportsMutex_);
            for (const std::string& report : reports_)
                text += report + "\n";
        }
        response.set_content(text, "text/plain; charset=UTF-8");
        return;
    }
    const std::string id = TextCodec::FormDecode(request.Raw("aID"));
    std::lock_guard lock(house_.Mutex());
    Catalogue& catalogue = house_.Current();
    const int index = catalogue.FindItem(id);
    if (index < 0) {
        response.status = 404;
        response.set_content("no auction " + id + "\n", "text/plain");
        return;
    }
    AuctionItem& item = catalogue.Items()[static_cast<size_t>(index)];
    item.description = TextCodec::FormDecode(request.Raw("html"));
    item.descriptionIsHtml = true;
    response.set_content("ok\n", "text/plain");
}

} // namespace sitesim
