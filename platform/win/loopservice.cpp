// The loop service: while Qt runs a loop of its own inside ours (the DMS's
// dialogs, pop-up menus, Qt's file and colour dialogs), the queue is served
// from there as Windows serves every window of the thread inside a modal
// loop that is not the program's: posted messages, input, WM_PAINT and
// WM_TIMER in that order, each taken out once, translated and dispatched.
// The program's accelerators and dialog keys are its own loop's business
// and are left out, as on Windows.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

// Messages served in one go before Qt gets its turn again.
constexpr int kBatch = 64;
constexpr qint64 kBatchMs = 20;

class LoopService : public QObject {
public:
    explicit LoopService(QCoreApplication* app) : QObject(app)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { schedule(); });
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread()))
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { beforeWaiting(); });
    }

    void schedule()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        QCoreApplication::postEvent(this, new QEvent(eventType()));
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != eventType())
            return QObject::event(e);
        scheduled_ = false;
        serve();
        return true;
    }

private:
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    // A foreign loop going idle: serve what is waiting now, or wake it when
    // the next timer is due.
    void beforeWaiting()
    {
        if (!ForeignLoopRunning())
            return;
        MSG msg;
        if (FetchForForeignLoop(msg, false)) {
            schedule();
            return;
        }
        const qint64 delay = NextTimerDelay();
        if (delay >= 0 && (!timer_.isActive() || timer_.remainingTime() > delay))
            timer_.start(static_cast<int>(delay));
    }

    void serve()
    {
        // Delivered inside one of our own loops: that loop fetches itself.
        if (!ForeignLoopRunning())
            return;
        QElapsedTimer spent;
        spent.start();
        MSG msg;
        for (int n = 0; n < kBatch && spent.elapsed() < kBatchMs; ++n) {
            if (!FetchForForeignLoop(msg, true))
                return;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        schedule();
    }

    QTimer timer_;
    bool scheduled_ = false;
};

} // namespace

namespace {

LoopService* loopService()
{
    static QPointer<LoopService> service;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!service)
        service = new LoopService(app);
    return service;
}

} // namespace

void WatchForForeignLoops() { loopService(); }

void ScheduleLoopService()
{
    if (LoopService* service = loopService())
        service->schedule();
}

} // namespace pdwin
