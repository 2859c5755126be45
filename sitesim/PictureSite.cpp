/*
 * Maps picture addresses of both sites to drawn images. Handle checks the host, then tries each
 * path pattern in turn; Between pulls a mark name or item id out of the path. The photo helpers
 * copy the item's title and category under the house's mutex, and PictureArt draws after the lock
 * is gone. Results are Binary pages, and a picture address that matches no pattern gets
 * NoPicture's 404.
 */
#include "PictureSite.h"

#include "PictureArt.h"

#include <mutex>

namespace sitesim {

namespace {

const char* const VANTO_PICTURE_HOST = "img.vanto.test";
const char* const VANTO_COUNTER_HOST = "count.vanto.test";
const char* const SOREL_HOST = "www.sorel.test";
const std::string SOREL_PICTURES = "/img/";

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The name between a prefix and an ending, or empty.
std::string Between(const std::string& path, const std::string& prefix, const std::string& ending)
{
    // Example: Between("/auc/x42_1.jpg", "/auc/", "_1.jpg") gives "x42"; a path no longer than
    // prefix plus ending gives empty, so a match always has a name.
    if (path.size() <= prefix.size() + ending.size() || !StartsWith(path, prefix) || !EndsWith(path, ending))
        return {};
    return path.substr(prefix.size(), path.size() - prefix.size() - ending.size());
}

Page Picture(EncodedPicture picture)
{
    Page page;
    // Binary makes the server send the bytes and content type as they are, with no text encoding.
    page.charset = Page::Charset::Binary;
    page.text = std::move(picture.bytes);
    page.contentType = std::move(picture.contentType);
    return page;
}

Page NoPicture()
{
    return Page::Plain(404, "Not Found: no such picture\n");
}

} // namespace

bool PictureSite::Serves(const std::string& host, const std::string& path)
{
    // On Sorel's host only paths under /img/ are pictures; on Vanto's picture and counter hosts
    // every path is.
    return host == VANTO_PICTURE_HOST || host == VANTO_COUNTER_HOST || (host == SOREL_HOST && StartsWith(path, SOREL_PICTURES));
}

std::optional<Page> PictureSite::Handle(const SiteRequest& request)
{
    const std::string& path = request.path;
    if (!Serves(request.host, path))
        return std::nullopt;
    EncodedPicture mark;
    if (request.host == VANTO_COUNTER_HOST)
        return path == "/c.gif" && PictureArt::Mark("dot", mark) ? Picture(mark) : NoPicture();
    if (request.host == VANTO_PICTURE_HOST) {
        // Checked before the mark pattern, which would read this path as the mark "auc/logo" and
        // find none.
        if (path == "/i/auc/logo.gif")
            return Picture(PictureArt::Logo("vanto", 232, 44));
        if (std::string name = Between(path, "/i/", ".gif"); !name.empty() && PictureArt::Mark(name, mark))
            return Picture(mark);
        if (std::string id = Between(path, "/auc/", "_1.jpg"); !id.empty())
            return VantoPhoto(id);
        return NoPicture();
    }
    if (path == "/img/logo.gif")
        return Picture(PictureArt::Logo("sorel", 180, 40));
    if (std::string id = Between(path, "/img/thumb/", ".jpg"); !id.empty())
        return SorelPhoto(id, 40, 30);
    if (std::string id = Between(path, "/img/photo/", ".jpg"); !id.empty())
        return SorelPhoto(id, 200, 150);
    return NoPicture();
}

Page PictureSite::VantoPhoto(const std::string& id)
{
    std::string title;
    std::string category;
    {
        std::lock_guard lock(house_.Mutex());
        const Catalogue& catalogue = house_.Current();
        const int index = catalogue.FindItem(id);
        if (index < 0)
            return NoPicture();
        const AuctionItem& item = catalogue.Items()[static_cast<size_t>(index)];
        title = item.title;
        category = catalogue.VantoCategories()[static_cast<size_t>(item.category)].name;
    }
    // Drawing and encoding happen after the lock is released, so they do not hold up other users
    // of the house.
    return Picture(PictureArt::Photo(id, title, category, 200, 150));
}

Page PictureSite::SorelPhoto(const std::string& id, int width, int height)
{
    std::string title;
    std::string category;
    {
        std::lock_guard lock(house_.Mutex());
        const Catalogue& catalogue = house_.Current();
        const int index = catalogue.FindSorelItem(id);
        if (index < 0)
            return NoPicture();
        const SorelItem& item = catalogue.SorelItems()[static_cast<size_t>(index)];
        title = item.title;
        category = catalogue.SorelCategories()[static_cast<size_t>(item.category)].name;
    }
    return Picture(PictureArt::Photo(id, title, category, width, height));
}

} // namespace sitesim
