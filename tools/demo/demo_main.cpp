// pddemo [--reset]: makes a demonstration desktop on the embedded default
// drive C: (the user's data directory): a DMS store with a few dozen
// documents, two datasets and two groups, the desktop of the current login
// with folders, saved searches, a print service, an application, looks of
// every caption position and box style, and an alias list that a second
// demo user's folder shows too. Does nothing when the demo is there, unless
// --reset, which makes it anew.
#include "access/cvaccess.h"
#include "alias/aliaslst.h"
#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "core/menuitem.h"
#include "cvint/criteria.h"
#include "cvint/default_store.h"
#include "cvint/store.h"
#include "look/cvicoinf.h"
#include "look/facelayout.h"
#include "look/paintbox.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"
#include "platform/win/dosdrives.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "tools/demo/demo_documents.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Written as the last step and tested first in main. A run that stopped before that step leaves no
// marker, so the next one clears the remains and starts again.
constexpr char marker[] = "C:\\DEMO\\README.TXT";
constexpr char visitorLogin[] = "paperdesk-visitor";
constexpr char visitorCode[] = "VISITOR";
// The file name of the shared list. MakeAliasList writes it under C:\DESKDATA, and the team
// folders of both desktops refer to it by this name, so the three must agree.
constexpr char aliasListName[] = "TEAM.ALS";

// The host path of a DOS path, or an empty string when it cannot be resolved; RemoveDemo relies on
// the empty result to skip a directory.
std::string Host(const std::string& dos)
{
    std::string host;
    return PdResolvePath(dos.c_str(), host) == 0 ? host : std::string();
}

std::string Login()
{
    const passwd* pw = getpwuid(getuid());
    // A user id without a password entry yields null, hence the fixed fallback name.
    return pw != nullptr && pw->pw_name != nullptr ? pw->pw_name : "user";
}

// Returns false in all cases, so that callers can write "ok || Fail(...)": the message is built
// and printed only when the left side failed.
bool Fail(const std::string& what)
{
    std::fprintf(stderr, "pddemo: %s\n", what.c_str());
    return false;
}

// ---------------------------------------------------------------- the store

struct StoredDocument {
    // The store's own number for the document. Check-outs and desktop icons refer to the document
    // by it, not by title.
    std::int32_t number = 0;
    std::string name, dataset;
    DemoKind kind = DemoKind::Letter;
};

// Fills the store in an order that lets later steps name earlier ones: defaults, dataset, group,
// visitor, then profiles, and last the check-outs, which need the profile numbers. The result
// keeps the order of DemoDocuments, which the inbox and the shared list build on.
std::vector<StoredDocument> FillStore(const std::string& login, const std::string& userCode)
{
    cvstore::Store store(Host("C:\\CORVANE"), true);
    cvstore::populateDefaults(store, login);
    store.addDataset("ARCHIVE", "Documents of earlier years");
    // This code links three places: the group here, the visitor's membership below and the
    // restricted rights that MakeRights saves.
    store.addGroup({"GUES", "Guests"});
    cvstore::User visitor;
    visitor.code = visitorCode;
    visitor.login = visitorLogin;
    visitor.fullName = "A Visitor";
    visitor.group = "GUES";
    visitor.dataset = "MAIN";
    store.addUser(visitor);

    const std::string sources = Host("C:\\DEMO\\SOURCES");
    fs::create_directories(sources);
    std::vector<StoredDocument> stored;
    for (const DemoDocument& doc : DemoDocuments()) {
        const std::string file = sources + "/" + doc.fileName;
        // A document whose file cannot be written is left out of store and desktop alike, and the
        // run goes on; the count printed at the end is then lower.
        if (!WriteDemoFile(doc, file))
            continue;
        cvstore::ProfileFields fields;
        fields.name = doc.title;
        // NewDocument makes the same choice from the kind, so the icon and the profile name the
        // same application.
        fields.app = doc.pdf ? "VIEWER" : "TEXT";
        fields.keywords = doc.keywords;
        fields.typist = userCode;
        const std::string dataset = doc.archived ? "ARCHIVE" : "MAIN";
        const std::int32_t number = store.addProfile(dataset, userCode, fields, file, doc.body);
        stored.push_back({number, doc.title, dataset, doc.kind});
    }
    // The project report went through three versions; the minutes are with
    // the visitor.
    for (StoredDocument& s : stored) {
        // Found by exact title: if the title changes in DemoDocuments, no versions are made and
        // nothing reports it. The profile as added is the first version; each round checks out to
        // a work file, overwrites it with the new text and checks it in, for versions 2 and 3.
        if (s.name == "Harbour bridge: progress report") {
            for (int v = 2; v <= 3; ++v) {
                const std::string work = sources + "/report-v" + std::to_string(v) + ".txt";
                store.checkOut(s.number, userCode, work);
                WriteDemoFile(DemoRevision(s.name, v), work);
                store.checkIn(s.number, userCode, "revision " + std::to_string(v));
            }
        }
        if (s.name == "Minutes of the building committee, March")
            store.checkOut(s.number, visitorCode, sources + "/minutes-visitor.txt");
    }
    // The first letters of the inbox show the badges: one checked out by the
    // user, one by the visitor, one in its second version.
    int letter = 0;
    // Counts current letters only, so archived ones do not use up a turn. Letters 0 and 1 stay
    // checked out, letter 2 goes through a full check-out and check-in, and the rest are
    // untouched.
    for (StoredDocument& s : stored) {
        if (s.kind != DemoKind::Letter || s.dataset != "MAIN")
            continue;
        // The profile number in the name gives each letter a work file of its own.
        const std::string work = sources + "/letter-" + std::to_string(s.number) + ".txt";
        if (letter == 0)
            store.checkOut(s.number, userCode, work);
        else if (letter == 1)
            store.checkOut(s.number, visitorCode, work);
        else if (letter == 2) {
            store.checkOut(s.number, userCode, work);
            WriteDemoFile(DemoRevision(s.name, 2), work);
            store.checkIn(s.number, userCode, "revision 2");
        }
        ++letter;
    }
    return stored;
}

// ---------------------------------------------------------------- looks

cvIconInfo* Look(unsigned char captionPosition, int boxStyle, COLORREF box, COLORREF caption)
{
    // The box style is set for both indexes, 0 and 1, but the box colour just for 0 and the
    // caption colour just for 1; what is not set here stays as the constructor left it.
    auto* look = new cvIconInfo;
    look->StIconTextPos(captionPosition);
    look->StBoxStyle(boxStyle, 0);
    look->StBoxStyle(boxStyle, 1);
    look->StBoxColors(box, 0);
    look->StIconTextBg(caption, 1);
    // A caption beside the picture needs a wide, low box; the other positions keep the default
    // size.
    if (captionPosition == cvTextLeft || captionPosition == cvTextRight)
        look->StIconBoxDim({120, 40});
    return look;
}

// ---------------------------------------------------------------- desktop objects

cvFolderIcon* NewFolder(const char* title, POINT pos, POINT size, COLORREF colour = cvDefaultFolderColor)
{
    // Takes two numbers, one as an object in its parent and one as a folder. pos and size describe
    // the folder's window when opened; the icon's own place comes later from Fill.
    auto* f = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "FOLDICON", title, cvFolderIcon::GtNextFolderNum(),
                               POINT{80, 72}, colour);
    f->StLastOpenPos(pos);
    f->StLastOpenSize(size);
    return f;
}

cvDocumentIcon* NewDocument(const StoredDocument& s)
{
    return new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "DOCICON", s.name.c_str(), s.number,
                              s.kind == DemoKind::Pdf ? "VIEWER" : "TEXT", s.dataset.c_str());
}

// Places objects in rows of a folder.
void Fill(cvFolderIcon& folder, const std::vector<cvCommonIcon*>& objects, int perRow = 5, POINT step = {96, 86})
{
    // Column is i % perRow and row is i / perRow, so perRow must not be zero. With the defaults,
    // object 7 lands in column 2 of row 1, at x = 12 + 2 * 96 = 204 and y = 10 + 86 = 96.
    for (std::size_t i = 0; i < objects.size(); ++i)
        folder.AddFolderDetail(12 + step.x * static_cast<int>(i % perRow), 10 + step.y * static_cast<int>(i / perRow),
                               objects[i]);
}

cvSearchIcon* FullTextSearch(const char* name, const char* words)
{
    char criteria[CV_FULLTEXT_SIZE] = {};
    // strncpy adds no terminator when the words fill the space, so the last byte is left out of
    // the copy and stays zero from the initialiser. Longer text is cut.
    std::strncpy(criteria, words, sizeof criteria - 1);
    return new cvSearchIcon(nullptr, cvFolderIcon::GtNextDtlId(), "SRCHICON", name, cvFolderIcon::GtNextFolderNum(),
                            POINT{80, 72}, cvDefaultFolderColor, 0, criteria, nullptr);
}

cvSearchIcon* ProfileSearch(const char* name, const cvstore::ProfileQuery& query)
{
    cvcrit::QbeBlock qbe{};
    cvcrit::CommentBlock comment{};
    // Turns the query into the two blocks that a profile search carries. The 1 passed below marks
    // this kind of search, where FullTextSearch passes 0 and no comment block.
    cvcrit::encodeQbe(query, qbe, comment);
    return new cvSearchIcon(nullptr, cvFolderIcon::GtNextDtlId(), "SRCHICON", name, cvFolderIcon::GtNextFolderNum(),
                            POINT{80, 72}, cvDefaultFolderColor, 1, qbe.data(), comment.data());
}

std::vector<StoredDocument> Of(const std::vector<StoredDocument>& all, DemoKind kind, bool archived)
{
    std::vector<StoredDocument> found;
    // Comparing the dataset test with the flag serves both cases: true picks the archive, false
    // picks the rest. The matches are copied in stored order.
    for (const StoredDocument& s : all)
        if (s.kind == kind && (s.dataset == "ARCHIVE") == archived)
            found.push_back(s);
    return found;
}

// The desktop of the demo user, saved as the desktop saves it.
bool MakeDesktop(const std::string& userCode, const std::vector<StoredDocument>& docs)
{
    // The desktop is built in the shared globals, so the user code is set before the default
    // desktop is made and saved. DeskDir must already be set, which main does.
    cvGlobal::UserCode.StTextStr(userCode.c_str());
    _mkdir(("C:\\DESKDATA\\" + userCode).c_str());
    if (cvGlobal::cvSetToDefault() != 0)
        return Fail("the default desktop could not be made");
    cvFolderIcon* main = cvGlobal::cvGetMainFolder();
    main->StLastOpenPos({20, 20});
    main->StLastOpenSize({780, 560});

    cvFolderIcon* inbox = NewFolder("Inbox", {330, 250}, {560, 420}, 0x00F0FFF0);
    inbox->cvSetOpenStatus(1);
    std::vector<cvCommonIcon*> inboxItems;
    // Parallel arrays: letter k takes positions[k] and styles[k]. The loop checks the length of
    // positions alone, so a new position needs a style at the same index.
    const unsigned char positions[] = {cvTextBelow, cvTextRight, cvTextLeft, cvTextAbove, cvTextCentred, cvTextOnly};
    const int styles[] = {cvBoxRaised, cvBoxDepressed, cvBoxRaisedSunken, cvBoxFlat, cvBoxRaised, cvBoxDepressed};
    std::size_t shown = 0;
    for (const StoredDocument& s : Of(docs, DemoKind::Letter, false)) {
        cvDocumentIcon* d = NewDocument(s);
        // With all eight current letters stored, the first six get a look of their own and the
        // last two keep the default. Colours are COLORREF values, blue in the high byte, so
        // 0x00800000 is a dark blue caption.
        if (shown < std::size(positions)) {
            d->StIconLookStatus(cvOwnLook, Look(positions[shown], styles[shown], 0x00E0E0E0, 0x00800000));
            ++shown;
        }
        inboxItems.push_back(d);
    }
    // The columns are 134 apart, as boxes with side captions are 120 wide and would overlap at the
    // default 96.
    Fill(*inbox, inboxItems, 4, {134, 96});

    cvFolderIcon* projects = NewFolder("Projects", {120, 300}, {460, 300});
    cvFolderIcon* bridge = NewFolder("Harbour bridge", {160, 340}, {480, 320}, 0x00FFF8E8);
    cvFolderIcon* townhall = NewFolder("Town hall", {200, 380}, {480, 320});
    std::vector<cvCommonIcon*> bridgeItems, townItems;
    for (const StoredDocument& s : Of(docs, DemoKind::Report, false))
        bridgeItems.push_back(NewDocument(s));
    for (const StoredDocument& s : Of(docs, DemoKind::Minutes, false))
        bridgeItems.push_back(NewDocument(s));
    for (const StoredDocument& s : Of(docs, DemoKind::Invoice, false))
        townItems.push_back(NewDocument(s));
    for (const StoredDocument& s : Of(docs, DemoKind::Pdf, false))
        townItems.push_back(NewDocument(s));
    Fill(*bridge, bridgeItems, 4);
    Fill(*townhall, townItems, 4);
    // The two project folders are objects like any other here: they sit inside Projects, not on
    // the main folder.
    Fill(*projects, {bridge, townhall});

    cvFolderIcon* archive = NewFolder("Archive", {260, 200}, {460, 300}, 0x00E8E8FF);
    std::vector<cvCommonIcon*> archived;
    // Goes kind by kind, so the archive shows letters first and drawings last.
    for (DemoKind kind : {DemoKind::Letter, DemoKind::Report, DemoKind::Minutes, DemoKind::Invoice, DemoKind::Pdf})
        for (const StoredDocument& s : Of(docs, kind, true))
            archived.push_back(NewDocument(s));
    Fill(*archive, archived, 4);

    cvFolderIcon* team = NewFolder("Team list", {300, 120}, {420, 260});
    // Gets no objects here; its contents are those of the shared list, which main has written
    // before this function runs.
    team->StAliasName(aliasListName);

    cvstore::ProfileQuery reports;
    // One of the keywords that DemoDocuments gives to each report.
    reports.keywords = "report";
    auto* print = new cvServiceIcon(nullptr, cvFolderIcon::GtNextDtlId(), "CVDSKTOP", "Print", CM_PRINT);
    auto* editor = new cvUserAppIcon(nullptr, cvFolderIcon::GtNextDtlId(), "APPLICON", "Text editor");
    editor->StExecDataSet("MAIN");
    editor->StExecApp("TEXT");
    // Eight objects at five to a row: the second row begins with the Reports search.
    Fill(*main, {inbox, projects, archive, team, FullTextSearch("Invoices", "invoice"),
                 ProfileSearch("Reports", reports), print, editor});
    cvDesktopSettingFlags().StConfirmToExit(1);
    return cvDiskIO().cvSaveAll() == 0 || Fail("the desktop of " + userCode + " could not be saved");
}

// The visitor's desktop: one folder on the shared list.
bool MakeVisitorDesktop()
{
    // Drops the first user's desktop from memory, so this must run after MakeDesktop has saved it.
    // The desk directory and user code are then set again for the visitor.
    cvGlobal::PdResetGlobals();
    cvFolderIcon::PdResetFolders();
    cvGlobal::DeskDir.StTextStr("C:\\DESKDATA\\");
    cvGlobal::UserCode.StTextStr(visitorCode);
    _mkdir("C:\\DESKDATA\\VISITOR");
    if (cvGlobal::cvSetToDefault() != 0)
        return Fail("the visitor's desktop could not be made");
    cvFolderIcon* main = cvGlobal::cvGetMainFolder();
    cvFolderIcon* team = NewFolder("Team list", {300, 120}, {420, 260});
    team->StAliasName(aliasListName);
    Fill(*main, {team});
    return cvDiskIO().cvSaveAll() == 0 || Fail("the visitor's desktop could not be saved");
}

// The shared list: a few documents and the print service; the visitor may
// add to it.
bool MakeAliasList(const std::string& owner, const std::vector<StoredDocument>& docs)
{
    // A temporary folder on the stack that serves to hold and place the entries while the list is
    // written; it joins no desktop.
    cvFolderIcon list(nullptr, -1, "FOLDICON", "Team list", -1, POINT{80, 72}, cvDefaultFolderColor);
    std::vector<cvCommonIcon*> entries;
    int id = -1;
    // Takes the first three reports or minutes in stored order. Reports come before minutes, so
    // with all files written the three are reports.
    for (const StoredDocument& s : docs) {
        if (entries.size() >= 3)
            break;
        if (s.kind != DemoKind::Minutes && s.kind != DemoKind::Report)
            continue;
        cvDocumentIcon* d = NewDocument(s);
        // Alias ids count down from -1. Three documents take -1 to -3 and the printer -4, which
        // leaves -5 as the next free id to pass to cvWriteAliasList.
        d->StAliasId(id--);
        entries.push_back(d);
    }
    auto* print = new cvServiceIcon(nullptr, cvFolderIcon::GtNextDtlId(), "CVDSKTOP", "Team printer", CM_PRINT);
    print->StAliasId(id--);
    entries.push_back(print);
    Fill(list, entries);
    cvManagerDetailArray managers;
    managers.add(*new cvManagerDetail(visitorCode, 1, 0, 0));
    const std::string path = std::string("C:\\DESKDATA\\") + aliasListName;
    const HFILE file = PdCreateNewFile(path.c_str());
    if (file == HFILE_ERROR)
        return Fail("the alias list could not be created");
    const bool ok = cvWriteAliasList(file, cvText(owner.c_str()), managers, list, id) == 0 && PdFlushFile(file);
    _lclose(file);
    list.FlushFolderDetail();
    return ok || Fail("the alias list could not be written");
}

// Guests may not delete or copy profiles and may not set up the desktop.
bool MakeRights()
{
    // One bit per right, all set at first; the loop clears those that guests lose.
    std::string guests(cvRightsLength, '\xFF');
    for (int command : {CM_PROFILEDELETE, CM_PROFILECOPY, CM_DEFAULTFORMATS, CM_DESKTOPSETTINGS, CM_ACCESSRIGHTS,
                        CM_ALIASLIST, CM_EXITCORVANE}) {
        // Rights count from 1, and the first is the top bit of byte 0. Right 10 is in byte 1 with
        // mask 0x80 >> 1 = 0x40, so 0xFF becomes 0xBF. A command added above must give a right
        // from 1 to 8 * cvRightsLength, or the index leaves the string.
        const int right = command - 1124;
        guests[(right - 1) / 8] = static_cast<char>(guests[(right - 1) / 8] & ~(0x80 >> ((right - 1) % 8)));
    }
    cvDiskIO io;
    cvAccessArray groups;
    groups.add(*new cvGroupAccess(cvText("GUES"), cvText(guests.data(), cvRightsLength), 0));
    const HFILE file = io.OpenAccessFile(0, 1);
    if (file == HFILE_ERROR)
        return Fail("the access rights could not be written");
    const bool ok = groups.cvSave(file) == 0 && PdFlushFile(file);
    _lclose(file);
    const std::string all(cvRightsLength, '\xFF');
    // The order counts: the group file is saved, flushed and closed, then the default access is
    // stored with all rights, and only when both succeeded are the files renamed into place.
    return (ok && io.StDefaultAccess(cvText(all.data(), cvRightsLength)) == 0 && io.RenameAccessFiles() == 0) ||
           Fail("the access rights could not be put in place");
}

bool WriteSwitches(const std::string& userCode)
{
    char windows[144] = {};
    GetWindowsDirectory(windows, sizeof windows);
    // RemoveDemo builds the same path to delete the file, so a change of name belongs in both.
    const std::string ini = std::string(windows) + "\\CVDSKTOP.INI";
    return (WritePrivateProfileString("switches", "deskdata", "C:\\DESKDATA", ini.c_str()) &&
            WritePrivateProfileString("switches", "user", userCode.c_str(), ini.c_str()) &&
            // Our extension: the documents' live state on their icons.
            WritePrivateProfileString("paperdesk", "badges", "1", ini.c_str())) ||
           Fail("the settings could not be written to " + ini);
}

bool WriteMarker()
{
    const std::string text =
        "This directory and C:\\CORVANE, C:\\DESKDATA hold the demonstration desktop made by pddemo.\r\n"
        "Run scripts/run --reset-demo to make it anew.\r\n";
    const HFILE file = _lcreat(marker, 0);
    if (file == HFILE_ERROR)
        return false;
    // A short write counts as failure, and so does an error return, which cannot equal the text's
    // size.
    const bool ok = _lwrite(file, text.data(), static_cast<UINT>(text.size())) == text.size();
    _lclose(file);
    return ok;
}

// Removes the whole directories, with anything saved there since the demo was made, and the
// settings file. The marker lies in C:\DEMO and goes too.
void RemoveDemo()
{
    for (const char* dir : {"C:\\CORVANE", "C:\\DESKDATA", "C:\\DEMO"})
        if (const std::string host = Host(dir); !host.empty())
            fs::remove_all(host);
    char windows[144] = {};
    GetWindowsDirectory(windows, sizeof windows);
    _unlink((std::string(windows) + "\\CVDSKTOP.INI").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    bool reset = false;
    // The options are handled before anything is touched, so "--reset --help" prints the help and
    // leaves the demo as it is.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reset") {
            reset = true;
        } else if (a == "--version") {
            std::printf("pddemo (Corvane Paperdesk) %s\n", PD_VERSION);
            return 0;
        } else if (a == "--help") {
            std::printf("usage: pddemo [--reset]\n"
                        "Makes the demonstration desktop on drive C: (the user's data directory) when it is not\n"
                        "there yet; --reset removes it first.\n");
            return 0;
        } else {
            std::fprintf(stderr, "usage: pddemo [--reset]\n");
            return 2;
        }
    }
    // Has to come before the application object, which picks its platform when constructed.
    // Offscreen lets the tool run without a display, while the PDF writer still has the fonts it
    // needs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);
    if (reset)
        RemoveDemo();
    // After --reset the marker is gone, so this test fails and the demo is built.
    if (_access(marker, _A_EXIST) == 0) {
        std::printf("pddemo: the demo is there (%s)\n", Host(marker).c_str());
        return 0;
    }
    // Clears what an unfinished run left behind, so the steps below start from empty directories.
    RemoveDemo();
    _mkdir("C:\\DEMO");
    _mkdir("C:\\DESKDATA");
    const std::string login = Login();
    const std::string userCode = cvstore::userCodeForLogin(login);
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    std::string deskStrings;
    PdHostToDosPath(bin + "/CVDSKTOP.CTX", deskStrings);
    cvStrings().cvInitStrings(deskStrings.c_str(), nullptr);
    try {
        const std::vector<StoredDocument> docs = FillStore(login, userCode);
        cvGlobal::DeskDir.StTextStr("C:\\DESKDATA\\");
        // The chain stops at the first failure. The shared list comes before the desktops that
        // refer to it, the visitor's desktop after the first user's is saved, and the marker last.
        const bool ok = WriteSwitches(userCode) && MakeRights() && MakeAliasList(userCode, docs) &&
                        MakeDesktop(userCode, docs) && MakeVisitorDesktop() && WriteMarker();
        if (!ok)
            return 1;
        std::printf("pddemo: %zu documents in %s, the desktop of %s in %s\n", docs.size(), Host("C:\\CORVANE").c_str(),
                    userCode.c_str(), Host("C:\\DESKDATA").c_str());
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
    cvGlobal::PdResetGlobals();
    return 0;
}
