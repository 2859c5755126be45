#pragma once
// Answers the requests for the pictures the pages of both sites refer to:
// Vanto's picture host (logo, list marks, item photos), its counter pixel,
// and Sorel's logo, thumbnails and photos.

#include "AuctionHouse.h"
#include "Page.h"
#include "SiteRequest.h"

#include <optional>
#include <string>

namespace sitesim {

class PictureSite {
public:
    explicit PictureSite(AuctionHouse& house) : house_(house) {}

    // True for a picture's address; such requests are never faulted.
    static bool Serves(const std::string& host, const std::string& path);
    // Empty when the request is not for a picture; a 404 page for a picture
    // the site does not have.
    std::optional<Page> Handle(const SiteRequest& request);

private:
    Page VantoPhoto(const std::string& id);
    Page SorelPhoto(const std::string& id, int width, int height);

    AuctionHouse& house_;
};

} // namespace sitesim
