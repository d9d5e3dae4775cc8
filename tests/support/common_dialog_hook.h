// Acts on one of the platform's common dialogs (Qt dialogs named by their
// object name) once it is open: they run their own modal loops.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

inline void WhenCommonDialogOpens(const char* objectName, std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == objectName && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(static_cast<QDialog*>(w));
                return;
            }
    });
    timer->start();
}
