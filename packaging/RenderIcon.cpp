// kelo-render-icon SVG PNG SIDE: draws the picture square at SIDE pixels, for
// the icon sizes a desktop without SVG support looks for. Built and run only
// while building.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: kelo-render-icon SVG PNG SIDE\n", stderr);
        return 2;
    }
    const int side = QString::fromLocal8Bit(argv[3]).toInt();
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid() || side <= 0) {
        std::fprintf(stderr, "kelo-render-icon: cannot draw %s at %s pixels\n", argv[1], argv[3]);
        return 1;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "kelo-render-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
