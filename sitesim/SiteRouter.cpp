/*
 * Hands each request to the picture, Sorel or Vanto site.
 */
#include "SiteRouter.h"

namespace sitesim {

// Pictures go first, so Sorel's /img/ paths never reach SorelSite, which takes the rest of its
// host.
Page SiteRouter::Handle(const SiteRequest& request, std::time_t now)
{
    if (std::optional<Page> picture = pictures_.Handle(request))
        return std::move(*picture);
    if (request.host == "www.sorel.test")
        return sorel_.Handle(request, now);
    if (std::optional<Page> page = vanto_.Handle(request, now))
        return std::move(*page);
    return Page::Plain(404, "Not Found: no such host here\n");
}

} // namespace sitesim
