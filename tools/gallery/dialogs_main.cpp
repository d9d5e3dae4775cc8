// pddialogs NAME: shows one of the desktop's dialogs over sample objects,
// for looking at it by eye and for screenshots. NAME is one of
// browse-files, browse-dirs, change-icon, colors, formats, document,
// search, service, application, access-rights, menu-preview, settings,
// about, search-type, add-service, align, copy-profile. C: is a fresh temporary drive (its DMS
// store is made there on first use), P: the source tree's pictures.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "access/accrightsdlg.h"
#include "core/dtglob.h"
#include "core/menudlgs.h"
#include "core/menuitem.h"
#include "dms/multsel.h"
#include "core/dtstring.h"
#include "dialogs/filebrws.h"
#include "dialogs/propdlgs.h"
#include "look/cvchgico.h"
#include "look/iconclrs.h"
#include "look/iconfrmt.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"
#include "platform/win/dosdrives.h"
#include "platform/win/dosruntime.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Gives the DOS form of a host path, or an empty string when PdHostToDosPath returns false.
std::string DosPathOf(const std::string& host)
{
    std::string dos;
    return PdHostToDosPath(host, dos) ? dos : std::string();
}

// Looks the name up in a table of callables and runs the one it finds. The table is built on the
// first call, but a lambda's sample objects come to life only when that lambda runs, after main
// has set up drives, strings and defaults. The return value is the dialog's own result, or 2 when
// the name is unknown.
int Run(const std::string& name)
{
    static const std::map<std::string, std::function<int()>> dialogs = {
        {"browse-files",
         [] {
             // The dialog is given the array and its size, so the two must stay together. Apart
             // from the starting path, the fourth argument is what differs from browse-dirs: 1
             // here, 0 there.
             char path[256] = "P:\\CVICONS\\LETTER.ICO";
             return FileDirBrowseDlg(nullptr, path, sizeof path, 1, cvDeskBrowseIds).Execute();
         }},
        {"browse-dirs",
         [] {
             char path[256] = "P:\\";
             return FileDirBrowseDlg(nullptr, path, sizeof path, 0, cvDeskBrowseIds).Execute();
         }},
        {"change-icon",
         [] {
             cvBitmap picture("P:\\CVICONS\\LETTER.ICO", 0);
             return cvChangeIcon(nullptr, picture).Execute();
         }},
        {"colors",
         [] {
             // The look is copied from default format 0, so the setters below work on a local
             // object.
             cvIconInfo look(*cvGlobal::GetGlobalFormat(0)->GtFormatPtr());
             look.StBoxColors(0x00C0C0C0, 0);
             // In the Windows COLORREF layout, 0x00BBGGRR, 0x00800000 is a dark blue and not a
             // dark red.
             look.StIconTextBg(0x00800000, 0);
             look.StIconTextColor(0x00FFFFFF, 0);
             int state = 0;
             return cvIconColorsDlg(nullptr, look, state, "Document").Execute();
         }},
        {"formats", [] { return cvRunDefaultFormats(nullptr); }},
        {"document",
         [] {
             cvDocumentIcon doc(nullptr, 20, "DOCICON", "Annual report 1993", 1042, "TEXT", "MAIN");
             return cvDocumentProperties(nullptr, doc);
         }},
        {"search",
         [] {
             cvSearchIcon search(nullptr, 21, "SRCHICON", "Fences and gates", 9, POINT{80, 70}, 0x02000000, 0,
                                 "fence gate", nullptr);
             return cvSearchProperties(nullptr, search);
         }},
        {"service",
         [] {
             cvServiceIcon service(nullptr, 22, "CVDSKTOP", "Print", 1136);
             return cvServiceProperties(nullptr, service);
         }},
        {"application",
         [] {
             // The data sets are read before the icon gets its data set and application names.
             cvGlobal::cvReadCVDatasets();
             cvUserAppIcon app(nullptr, 23, "APPLICON", "Text editor");
             app.StExecCommand("Z:\\usr\\bin\\editor");
             app.StExecDataSet("MAIN");
             app.StExecApp("TEXT");
             return cvApplicationProperties(nullptr, app);
         }},
        {"access-rights", [] { return cvAccessRightsDlg(nullptr, nullptr).Execute(); }},
        {"menu-preview",
         [] {
             // A group without the Profile and Setup menus.
             std::string bits(20, '\xFF');
             // Rights count from 1 and sit in the bytes from the high bit down, eight to a byte.
             // Right 20 gives byte 19 / 8 = 2 and mask 0x80 >> 3 = 0x10. Clearing 20 to 24 turns
             // byte 2 from 0xFF into 0xE0.
             for (int right = 20; right <= 24; ++right)
                 bits[(right - 1) / 8] = static_cast<char>(bits[(right - 1) / 8] & ~(0x80 >> ((right - 1) % 8)));
             // This range crosses a byte border: 60 to 64 clear the low five bits of byte 7, and
             // 65 clears the top bit of byte 8, leaving 0x7F there.
             for (int right = 60; right <= 65; ++right)
                 bits[(right - 1) / 8] = static_cast<char>(bits[(right - 1) / 8] & ~(0x80 >> ((right - 1) % 8)));
             return cvMenuPreviewDlg(nullptr, "STAF", cvText(bits.data(), 20)).Execute();
         }},
        {"settings", [] { return cvDTSettingsDlg(nullptr, "DesktopSettings").Execute(); }},
        {"about", [] { return cvAboutDlg(nullptr).Execute(); }},
        {"search-type",
         [] {
             std::int16_t profile = 1;
             return cvSearchTypeDlg(nullptr, "SearchType", profile).Execute();
         }},
        {"add-service", [] { return cvAddServiceIconDlg(nullptr, "AddService", nullptr).Execute(); }},
        {"align",
         [] {
             std::int16_t choice = -1;
             return AlignIconsDlg(nullptr, choice).Execute();
         }},
        {"copy-profile",
         [] {
             cvGlobal::cvReadCVDatasets();
             cvText target("MAIN");
             return cvCopyDialog(nullptr, target).Execute();
         }},
    };
    // The match is exact, case included. With no argument main passes an empty name, which is not
    // in the table, so the usage text appears.
    const auto found = dialogs.find(name);
    if (found == dialogs.end()) {
        std::fprintf(stderr, "usage: pddialogs {");
        // The map is sorted by key, so the names come out in alphabetical order and not in the
        // order of the table above.
        for (const auto& [key, run] : dialogs)
            std::fprintf(stderr, " %s", key.c_str());
        std::fprintf(stderr, " }\n");
        return 2;
    }
    return found->second();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    // The directory is removed when this object is destroyed, so whatever a dialog stored on C: is
    // gone once main returns.
    QTemporaryDir drive;
    // Drives are numbered from 1 for A:, so 3 is C: and 'P' - 'A' + 1 is 16. If either mapping
    // fails, nothing is shown and the exit status is 1.
    if (!drive.isValid() || !PdMapDrive(3, drive.path().toLocal8Bit().constData())
        || !PdMapDrive('P' - 'A' + 1, PD_PICTURES_DIR))
        return 1;
    _chdrive(3);
    QDir(drive.path()).mkpath("WINDOWS");

    // applicationDirPath needs the QApplication made above. Both string files are looked for
    // beside the program.
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    const std::string desk = DosPathOf(bin + "/CVDSKTOP.CTX"), dms = DosPathOf(bin + "/corvane.ctx");
    cvStrings().cvInitStrings(desk.c_str(), dms.c_str());
    cvBitmap::StBitmapInstance(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)));
    cvBitmap::StIconDirectory("P:\\CVICONS\\");
    cvGlobal::issysmgr = 1;
    cvGlobal::cvSetToDefault();
    cvGlobalMenu::GtDefaultMenu();
    const int result = Run(argc > 1 ? argv[1] : "");
    std::printf("%d\n", result);
    // The dialog's result has gone to standard output. The exit status is 2 for a result of 2 and
    // 0 for every other one.
    return result == 2 ? 2 : 0;
}
