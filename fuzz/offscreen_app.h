// The window and dialog targets need a QApplication; they run it on the
// offscreen platform so no display is needed.
#pragma once

#include <QApplication>

#include <cstdlib>

inline void StartOffscreenApplication(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
}
