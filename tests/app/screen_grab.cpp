// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the whole screen of the X display as a PNG, for checks that drive the
// real program with xdotool under xvfb-run; or counts the dark pixels (ink:
// text, lines) of a rectangle of the screen, to tell an empty box from one
// that shows something:
//
//   screen_grab OUT.png
//   screen_grab --ink X Y WIDTH HEIGHT

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <cstdlib>

int main(int argc, char** argv)
{
    const bool ink = argc == 6 && std::strcmp(argv[1], "--ink") == 0;
    if (argc != 2 && !ink) {
        std::fprintf(stderr, "usage: screen_grab OUT.png | screen_grab --ink X Y WIDTH HEIGHT\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "no screen to grab\n");
        return 1;
    }
    if (ink) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        const QImage area = screen->grabWindow(0, x, y, w, h).toImage();
        int dark = 0;
        for (int row = 0; row < area.height(); ++row)
            for (int column = 0; column < area.width(); ++column)
                dark += area.pixelColor(column, row).lightness() < 128 ? 1 : 0;
        std::printf("%d\n", dark);
        return 0;
    }
    if (!screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
