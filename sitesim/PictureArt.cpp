/*
 * Draws every picture the two sites serve with Qt and returns it as encoded bytes plus a content
 * type. Photo paints a still life whose background comes from a hash of the category and whose
 * shapes come from a hash of id and title, adds caption bars and encodes JPEG. Logo and Mark draw
 * a badge and small listing icons as PNG. Every drawing starts from Canvas, writes text only
 * through DrawText, which skips it unless a GUI application exists, and ends in Encode.
 */
#include "PictureArt.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdint>

namespace sitesim {

namespace {

// FNV-1a: the same item gives the same picture on every run.
std::uint32_t Hash(const std::string& text)
{
    // The hash depends only on the bytes of text, so a photo is identical on every request and
    // every run; each byte is folded in by xor, then a multiply that wraps modulo 2^32.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

QColor HashColour(std::uint32_t hash, int saturation, int value)
{
    // Hue is hash modulo 360, so any hash lands somewhere on the colour wheel; saturation and
    // value come from the caller.
    return QColor::fromHsv(static_cast<int>(hash % 360), saturation, value);
}

// Fonts need the GUI application's font database.
bool CanDrawText()
{
    // qobject_cast gives null both when no application exists and when it is only a
    // QCoreApplication, so text needs a QGuiApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont PictureFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Encodes into a QByteArray through a QBuffer, so no file is written; the format picks the codec,
// and the content type is passed through for the HTTP answer.
EncodedPicture Encode(const QImage& image, const char* format, const char* contentType)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(88);
    writer.write(image);
    return {bytes.toStdString(), contentType};
}

QImage Canvas(int width, int height, const QColor& fill)
{
    // Premultiplied ARGB keeps a transparent fill transparent in the PNG logo and marks; Photo
    // flattens it before JPEG encoding.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void DrawText(QPainter& painter, const QRect& box, const QString& text, int pixels, const QColor& colour, int flags,
              bool bold = false)
{
    if (!CanDrawText())
        return;
    painter.setFont(PictureFont(pixels, bold));
    painter.setPen(colour);
    painter.drawText(box, flags, text);
}

// A still life of the title's hash on the category's colours: the colour of
// the background is the category's, the shapes and their places the title's.
void DrawStillLife(QPainter& painter, int width, int height, std::uint32_t category, std::uint32_t title)
{
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, HashColour(category, 60, 250));
    sky.setColorAt(1, HashColour(category, 130, 200));
    painter.fillRect(0, 0, width, height, sky);
    // The lower third is ground, its hue taken from the category hash shifted by 9 bits so it
    // differs from the sky. For height 150 it starts at y 100, and height - height*2/3 covers any
    // remainder.
    painter.fillRect(0, height * 2 / 3, width, height - height * 2 / 3, HashColour(category >> 9, 90, 150));

    painter.setPen(QPen(QColor(40, 40, 40, 160), 1));
    for (int shape = 0; shape < 3; ++shape) {
        // The shift binds tighter than the xor, so h = (title >> 7*shape) ^ (title * (shape + 3)),
        // giving each of the three shapes its own mix.
        const std::uint32_t h = title >> (shape * 7) ^ (title * (shape + 3));
        // For 200 x 150: w is 33 plus 0 to 49, hgt is 30 plus 0 to 49, x keeps the shape inside
        // the width, and y puts every shape's bottom at 115, 15 pixels below the horizon.
        const int w = width / 6 + static_cast<int>(h % static_cast<std::uint32_t>(width / 4));
        const int hgt = height / 5 + static_cast<int>((h >> 8) % static_cast<std::uint32_t>(height / 3));
        const int x = static_cast<int>((h >> 4) % static_cast<std::uint32_t>(qMax(1, width - w)));
        const int y = height * 2 / 3 - hgt + height / 10;
        painter.setBrush(HashColour(h, 170, 230));
        // h % 3 picks ellipse, rounded rectangle or triangle, so the kind of shape follows the
        // title too.
        switch (h % 3) {
        case 0: painter.drawEllipse(x, y, w, hgt); break;
        case 1: painter.drawRoundedRect(x, y, w, hgt, 6, 6); break;
        default: painter.drawPolygon(QPolygonF({QPointF(x, y + hgt), QPointF(x + w / 2.0, y), QPointF(x + w, y + hgt)})); break;
        }
    }
}

} // namespace

EncodedPicture PictureArt::Photo(const std::string& id, const std::string& title, const std::string& category,
                                 int width, int height)
{
    QImage image = Canvas(width, height, Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // id is joined to title so two items with equal titles still get different shapes.
        DrawStillLife(painter, width, height, Hash(category), Hash(id + title));
        // Narrower than 100 pixels, as the 40 x 30 thumbnails are, no captions are drawn. At 200 x
        // 150 the top bar is 21 pixels with a 15-pixel category font, the bottom band 37 pixels
        // with a 12-pixel bold title.
        if (width >= 100) {
            const int band = height / 4;
            painter.fillRect(0, 0, width, height / 7, QColor(0, 0, 0, 110));
            DrawText(painter, QRect(4, 0, width - 8, height / 7), QString::fromStdString(category), height / 10,
                     Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
            painter.fillRect(0, height - band, width, band, QColor(255, 255, 255, 200));
            DrawText(painter, QRect(4, height - band, width - 8, band), QString::fromStdString(title), height / 12,
                     Qt::black, Qt::AlignCenter | Qt::TextWordWrap, true);
        }
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width - 1, height - 1);
    }
    // JPEG has no alpha channel, so the image is made opaque RGB32 first.
    return Encode(image.convertToFormat(QImage::Format_RGB32), "jpeg", "image/jpeg");
}

EncodedPicture PictureArt::Logo(const std::string& site, int width, int height)
{
    // Any name other than "vanto" gets the green badge with white ink.
    const bool vanto = site == "vanto";
    QImage image = Canvas(width, height, Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ground = vanto ? QColor(0xff, 0xc8, 0x2e) : QColor(0x2e, 0x7d, 0x5b);
        const QColor ink = vanto ? QColor(0xb0, 0x10, 0x10) : QColor(Qt::white);
        painter.setBrush(ground);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), height / 4.0, height / 4.0);
        // A gavel: the head and the handle.
        painter.setBrush(ink);
        painter.save();
        // The gavel is drawn around a point near the left of the badge, turned by -35 degrees;
        // save and restore keep the name written after it upright.
        painter.translate(height * 0.55, height * 0.5);
        painter.rotate(-35);
        painter.drawRoundedRect(QRectF(-height * 0.28, -height * 0.16, height * 0.56, height * 0.32), 3, 3);
        painter.drawRect(QRectF(-height * 0.05, 0, height * 0.1, height * 0.5));
        painter.restore();
        // The text starts at height + 4, right of the gavel's square; for the 232 x 44 logo it
        // spans x 48 to 228.
        DrawText(painter, QRect(height + 4, 0, width - height - 8, height),
                 vanto ? QStringLiteral("Vanto!オークション") : QStringLiteral("Sorel"), height / 2, ink,
                 Qt::AlignLeft | Qt::AlignVCenter, true);
    }
    return Encode(image, "png", "image/png");
}

bool PictureArt::Mark(const std::string& name, EncodedPicture& picture)
{
    // The look-alike marks of some rows are drawn in grey: the site's own
    // marks are the coloured ones.
    const bool decoy = name == "nocamera" || name == "upd" || name == "escrow2" || name == "hot2";
    const QColor ink = decoy ? QColor(150, 150, 150) : QColor();
    QImage image;
    if (name == "dot") {
        image = Canvas(1, 1, Qt::transparent);
    } else if (name == "camera" || name == "nocamera") {
        image = Canvas(16, 16, Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(decoy ? ink : QColor(40, 60, 120));
        painter.drawRoundedRect(QRectF(1, 4, 14, 10), 2, 2);
        painter.drawRect(QRectF(5, 2, 6, 3));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(8, 9), 3.2, 3.2);
        painter.setBrush(decoy ? ink : QColor(90, 150, 230));
        painter.drawEllipse(QPointF(8, 9), 1.8, 1.8);
    } else if (name == "new" || name == "upd") {
        image = Canvas(28, 11, decoy ? ink : QColor(220, 30, 30));
        QPainter painter(&image);
        if (CanDrawText()) {
            DrawText(painter, QRect(0, 0, 28, 11), QStringLiteral("NEW"), 9, Qt::white, Qt::AlignCenter, true);
        } else {
            // Without fonts a white bar takes the place of the lettering, so the label still has a
            // shape.
            painter.fillRect(4, 4, 20, 3, Qt::white);
        }
    } else if (name == "escrow" || name == "escrow2") {
        image = Canvas(16, 16, Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(decoy ? ink : QColor(30, 130, 70));
        QPainterPath shield;
        shield.moveTo(8, 1);
        shield.lineTo(14, 3);
        shield.cubicTo(14, 10, 11, 13, 8, 15);
        shield.cubicTo(5, 13, 2, 10, 2, 3);
        shield.closeSubpath();
        painter.drawPath(shield);
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7.5, 10.5), QPointF(11, 5.5)}));
    } else if (name == "hot" || name == "hot2") {
        image = Canvas(16, 16, Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(decoy ? ink : QColor(245, 150, 20));
        QPolygonF star;
        // Ten points alternate radius 7.5 and 3.2, starting straight up at -90 degrees and
        // stepping 36 degrees, giving a five-pointed star centred at (8, 8.5).
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 == 0 ? 7.5 : 3.2;
            const double angle = -M_PI / 2 + point * M_PI / 5;
            star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
        }
        painter.drawPolygon(star);
    } else {
        return false;
    }
    picture = Encode(image, "png", "image/png");
    return true;
}

} // namespace sitesim
