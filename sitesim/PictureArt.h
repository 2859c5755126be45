#pragma once
// The pictures of both sites, drawn afresh for each request: real PNG and
// JPEG files, so that a browser showing the pages has no broken picture.
// Each item's photo is a drawing of its category and title, different for
// every item. Text is drawn where the process runs a Qt GUI application
// (sitesim's own main makes one on the offscreen platform); elsewhere the
// pictures carry their shapes and colours only.

#include <string>

namespace sitesim {

struct EncodedPicture {
    std::string bytes;
    std::string contentType; // "image/png" or "image/jpeg"
};

class PictureArt {
public:
    // An item's photo, JPEG, width x height.
    static EncodedPicture Photo(const std::string& id, const std::string& title, const std::string& category,
                                int width, int height);
    // A site's logo, PNG: "vanto" or "sorel".
    static EncodedPicture Logo(const std::string& site, int width, int height);
    // A mark of the listings by its file name without extension (camera,
    // nocamera, new, upd, escrow, escrow2, hot, hot2, dot); false for a name
    // the site has no picture of.
    static bool Mark(const std::string& name, EncodedPicture& picture);
};

} // namespace sitesim
