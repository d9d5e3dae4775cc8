// The window and dialog targets need a QApplication; they run it on the
// offscreen platform so no display is needed. It is never destroyed: at exit
// Qt's own thread data is gone before a static application would go.
#pragma once

#include <QApplication>
#include <QEvent>

#include <cstdlib>

inline void StartOffscreenApplication(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
}

// Destroyed windows leave their widgets to deferred deletion, which the
// program's message loop does; the targets run no loop, so they do it here.
inline void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
