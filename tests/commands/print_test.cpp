// Printing from the folder window: Ctrl+P on selected documents, and a drop
// on a printer service whose printer is a PDF file; afterwards the default
// printer again. The viewer library of the build prints into a folder of
// the test's own.
#include "core/dtmsgs.h"
#include "dialogs/dtprint.h"
#include "dms/multsel_ids.h"
#include "objects/deskserv.h"
#include "platform/win/dosdrives.h"
#include "platform/win/profile.h"
#include "tests/commands/commands_world.h"

#include <QDir>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using D = DialogDriver;

class Printing : public CommandsWorld {
protected:
    Printing()
    {
        EXPECT_TRUE(PdMapDrive(22, PD_BIN_DIR));
        WritePrivateProfileString("SCCVIEWER59", "LoadDir", "V:\\", "SCC.INI");
        prints = w.world.drives.hostPath("PRINTS");
        setenv("PAPERDESK_PRINT_DIR", prints.c_str(), 1);
        DesktopPrint::cvSetPrinter(cvText());
    }
    ~Printing() override
    {
        unsetenv("PAPERDESK_PRINT_DIR");
        PdMapDrive(22, nullptr);
        DesktopPrint::cvSetPrinter(cvText());
    }
    QStringList Printed() const
    {
        return QDir(QString::fromStdString(prints)).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // The text of a printed file's first page.
    std::string PrintedText(const QString& name) const
    {
        auto doc = Poppler::Document::load(QString::fromStdString(prints) + "/" + name);
        if (!doc || doc->numPages() < 1)
            return {};
        return doc->page(0)->text(QRectF()).toStdString();
    }
    std::string prints;
};

TEST_F(Printing, CtrlPPrintsEverySelectedDocumentAndAServiceItsOwnPrinter)
{
    SelectAll();
    driver.Then([](HWND d) { D::Click(d, IDC_MULT_YESTOALL); });
    Command(CM_PRINT);
    EXPECT_EQ(Printed().size(), 3) << Printed().join(",").toStdString();
    EXPECT_TRUE(DesktopPrint::GtUnprinted().empty());

    // Two documents dropped on a service that prints into team.pdf.
    cvServiceIcon service(nullptr, cvFolderIcon::GtNextDtlId(), "CVDSKTOP", "Team printer", CM_PRINT);
    service.cvSetExtraData("team.pdf 1620 FILE:");  // strings are their ids: 1620 is "on"
    service.StMaxItemsProc(-1);
    main->DeselectAnIcon(nullptr, 1);
    cvDropList dropped;
    for (int i = 0; i < 2; ++i) {
        cvCommonIcon* doc = cvGlobal::MainFolder->GtDetailIcon(i);
        main->SelectAnIcon(main->IconOf(doc), 0, 0);
        dropped.push_back({doc, main->IconOf(doc)});
    }
    driver.Then([](HWND d) { D::Click(d, IDC_MULT_YESTOALL); });
    ASSERT_EQ(service.ReceiveDrops(main->HWindow, dropped), 0);
    PumpMessages();
    const QStringList after = Printed();
    EXPECT_EQ(after.size(), 5) << after.join(",").toStdString();
    EXPECT_TRUE(after.contains("team.pdf")) << after.join(",").toStdString();
    EXPECT_NE(PrintedText("team.pdf").find("text of "), std::string::npos) << PrintedText("team.pdf");
    EXPECT_TRUE(DesktopPrint::cvIsDefaultPrinter()) << "the next print goes to the default printer";

    // And so it does: a file named after the document, not after the service.
    main->DeselectAnIcon(nullptr, 1);
    main->SelectAnIcon(main->IconOf(cvGlobal::MainFolder->GtDetailIcon(0)), 0, 0);
    Command(CM_PRINT);
    const QStringList last = Printed();
    EXPECT_EQ(last.size(), 6);
    for (const QString& name : last)
        EXPECT_FALSE(name.startsWith("team (3)")) << name.toStdString();
}

}  // namespace
