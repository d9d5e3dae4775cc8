// A desktop for the window tests: numbered desktop strings and caught message
// boxes, the five default looks (72 x 64 cells), a main folder and helpers to
// fill folders, open their windows and drive them with Qt input, so that
// clicks and drags take the platform's real message path.
#pragma once

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtmsgs.h"
#include "core/dtglob.h"
#include "core/resetstate.h"
#include "core/globvars.h"
#include "look/cvicoinf.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/deskserv.h"
#include "platform/win/user.h"
#include "platform/win/window_internal.h"
#include "tests/core_global/desk_world.h"
#include "windows/cvwindow.h"
#include "windows/visicon.h"
#include "tests/support/plain_formats.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline void DrainMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

class WindowWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdResetDesktopState();
        InstallPlainFormats();
        cvGlobal::issysmgr = 1;
        main = NewFolder("Main", cvMainFolderNumber, {100, 100}, {600, 400}).release();
        cvGlobal::MainFolder = main;
    }
    void TearDown() override
    {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (HWND h = *it; IsWindow(h))
                if (TWindow* w = TWindow::FromHandle(h))
                    delete w;
        windows.clear();
        DrainMessages();
        PdResetDesktopState();
        main = nullptr;
    }

    static std::unique_ptr<cvFolderIcon> NewFolder(const char* name, std::int32_t number, POINT pos, POINT size)
    {
        auto folder = std::make_unique<cvFolderIcon>(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", name, number,
                                                     POINT{80, 70}, cvDefaultFolderColor);
        folder->StLastOpenPos(pos);
        folder->StLastOpenSize(size);
        return folder;
    }
    static cvDocumentIcon* Document(const char* name, std::int32_t number = 1)
    {
        return new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", name, number, "TEXT", "MAIN");
    }
    // A sub-folder placed in parent at (x, y).
    static cvFolderIcon* SubFolder(cvFolderIcon& parent, const char* name, int x, int y, POINT pos = {300, 200})
    {
        auto* sub = NewFolder(name, cvFolderIcon::GtNextFolderNum(), pos, {400, 300}).release();
        parent.AddFolderDetail(x, y, sub);
        cvFolderIcon::OpenFolderAs(sub->GtFolderNum(), nullptr, parent.GtFolderNum());
        return sub;
    }

    // The main window (no owner) on the main folder.
    cvWindow* OpenMain()
    {
        auto* w = new cvWindow(nullptr, const_cast<LPSTR>("Main"), main);
        EXPECT_TRUE(w->Create());
        windows.push_back(w->HWindow);
        DrainMessages();
        return w;
    }
    // The window of a sub-folder, opened as a double click would.
    cvWindow* OpenFolder(cvWindow* mainWindow, cvFolderIcon* folder)
    {
        mainWindow->CreateChild(folder);
        DrainMessages();
        HWND h = cvFolderIcon::AlreadyOpenAs(folder->GtFolderNum());
        EXPECT_NE(h, nullptr);
        windows.push_back(h);
        return static_cast<cvWindow*>(TWindow::FromHandle(h));
    }

    static cvVisibleIcon* IconAt(cvIconWindow* w, int index)
    {
        cvCommonIcon* object = w->GtFolder()->GtDetailIcon(index);
        return object ? w->IconOf(object) : nullptr;
    }
    // The icon's place in its window's client area.
    static POINT ClientPos(cvVisibleIcon* icon)
    {
        RECT r{};
        GetWindowRect(icon->HWindow, &r);
        POINT p{r.left, r.top};
        ScreenToClient(GetParent(icon->HWindow), &p);
        return p;
    }
    // The names of the selected objects, in selection order.
    static std::vector<std::string> Selected(cvIconWindow* w)
    {
        std::vector<std::string> out;
        cvSelectArray& s = w->GtSelection();
        for (int i = 0; i < s.getItemsInContainer(); ++i)
            out.emplace_back(s.GtDetail(i)->icon->GtObject()->GtIconText());
        return out;
    }
    static std::vector<std::string> Names(cvFolderIcon& folder)
    {
        std::vector<std::string> out;
        for (int i = 0; i < folder.GtNumFldrDtls(); ++i)
            if (!folder.GtDetailIcon(i)->IsIconRemoved())
                out.emplace_back(folder.GtDetailIcon(i)->GtIconText());
        return out;
    }

    // Qt mouse input on the window's widget, at a point of its client area.
    static void Mouse(HWND hwnd, QEvent::Type type, POINT at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* widget = PdWidgetFromHwnd(hwnd);
        ASSERT_NE(widget, nullptr);
        const QPoint local(at.x, at.y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held, mods);
        QApplication::sendEvent(widget, &e);
        DrainMessages();
    }
    // Clicks land a little apart in turn, so that two in a row are never a
    // double click.
    static void Click(HWND hwnd, POINT at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        static int turn = 0;
        const POINT p{at.x + 12 * (turn++ % 2), at.y};
        Mouse(hwnd, QEvent::MouseButtonPress, p, mods);
        Mouse(hwnd, QEvent::MouseButtonRelease, p, mods);
    }
    // Presses on icon, moves in steps to the target screen point and
    // releases there, all as Qt input to the pressed widget (which keeps the
    // mouse, as Qt's implicit grab does).
    static void Drag(cvVisibleIcon* icon, POINT screenTarget, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const POINT start{10, 10};
        Mouse(icon->HWindow, QEvent::MouseButtonPress, start, mods);
        POINT target = screenTarget;
        ScreenToClient(icon->HWindow, &target);
        for (int step = 1; step <= 4; ++step)
            Mouse(icon->HWindow, QEvent::MouseMove,
                  POINT{start.x + (target.x - start.x) * step / 4, start.y + (target.y - start.y) * step / 4}, mods);
        Mouse(icon->HWindow, QEvent::MouseButtonRelease, target, mods);
    }

    DeskWorld desk;
    // The main folder, which the globals own.
    cvFolderIcon* main = nullptr;
    std::vector<HWND> windows;
};
