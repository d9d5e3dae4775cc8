// The records of documents, searches, services and applications: written
// byte for byte as read, older file versions, and damaged records.
#include "core/resetstate.h"
#include "core/cvdiskio.h"
#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"
#include "objects/kindfactory.h"
#include "tests/look/picture_resources.h"
#include "tests/objects_kinds/record_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The common part in the current form: no look of its own, alias binding
// as given, display mode.
RecordBytes Common400(int type, const std::string& caption, int aliasId = 0, const std::string& list = "")
{
    // The texts here carry a maximum of 0, as does the alias list name. That name is present only
    // when the alias id is above 0; otherwise the display mode follows the id directly.
    RecordBytes r;
    r.text("NOPIC.ICO").i16(1).i16(0).text(caption).i16(type).i16(0).i16(aliasId);
    if (aliasId > 0)
        r.text(list);
    r.i16(0x0200);
    return r;
}

RecordBytes FolderBody400(std::int32_t number)
{
    // The folder part that a search record carries between its common part and its scope. Only the
    // number varies.
    RecordBytes r;
    r.i32(number).i16(77).i16(69).i32(0x02000000).i16(10).i16(20).i16(300).i16(200).i32(0).i32(0).i16(0).i16(0);
    return r;
}

// Makes a text one character shorter than size, because the terminator is stored too: Block(573,
// 'q') has 572 characters and fills a block of exactly 573 bytes.
std::string Block(std::size_t size, char fill)
{
    std::string b(size - 1, fill);
    return b;
}

using Reader = std::function<cvCommonIcon*(HFILE file, int version)>;

// Each reader builds its kind with id 1 from the current file position. The caller owns the
// object, which is returned even when the record turns out to be damaged.
const Reader readDocument = [](HFILE f, int v) { return new cvDocumentIcon(1, f, v); };
const Reader readService = [](HFILE f, int v) { return new cvServiceIcon(1, f, v); };
const Reader readApplication = [](HFILE f, int v) { return new cvUserAppIcon(1, f, v); };
const Reader readSearch = [](HFILE f, int v) { return new cvSearchIcon(1, f, v); };

// A sample record with the reader for its kind; the kind text only labels failures.
struct Record {
    const char* kind;
    Reader read;
    std::string bytes;
};

// The tests pick records by position: 0 is a document, 2 a service, 3 an application and 4 a
// profile search. New samples therefore belong at the end.
std::vector<Record> CurrentRecords()
{
    RecordBytes doc = Common400(0, "Annual report");
    doc.text("TEXT", 9).text("MAIN", 9).i32(4711);
    // An empty code is stored as its maximum and a length of 0 with no bytes after it. "LONGNAME"
    // is the other extreme: 8 characters and the terminator use up the maximum of 9.
    RecordBytes docZero = Common400(0, "");
    docZero.text("", 9).text("LONGNAME", 9).i32(0);
    RecordBytes service = Common400(4, "Printer");
    service.i16(1).i16(0).text("Laser on LPT1:").i16(1136);
    RecordBytes app = Common400(3, "Editor");
    // The maximum number of items and the consume flag come first, then six texts, of which the
    // third is the command and the fifth the working directory. The last word is the number of
    // documents per launch.
    app.i16(-1).i16(1)
        .text("MAIN").text("LIST").text("C:\\BIN\\EDIT.EXE /r").text("EDIT %1").text("C:\\WORK").text("TEXT")
        .i16(1).i16(1).i16(3);
    RecordBytes profile = Common400(2, "Fences");
    // After the folder part come 65 bytes of scope, the display look and the profile flag. A
    // profile search then stores two blocks of fixed size, criteria and comment.
    profile.raw(FolderBody400(500).bytes).raw(std::string(65, '\x11')).i16(7).i16(1)
        .text(Block(573, 'q'), 573).text(Block(65, 'c'), 65);
    RecordBytes fullText = Common400(2, "Gates");
    // With the profile flag at 0, a single text of its own length follows and there is no comment
    // block.
    fullText.raw(FolderBody400(501).bytes).raw(std::string(65, '\0')).i16(0).i16(0).text("gate AND fence");
    return {
        {"document", readDocument, doc.bytes},
        {"document with number 0 and no code", readDocument, docZero.bytes},
        {"service", readService, service.bytes},
        {"application", readApplication, app.bytes},
        {"profile search", readSearch, profile.bytes},
        {"full-text search", readSearch, fullText.bytes},
    };
}

class KindRecords : public ::testing::Test {
protected:
    // The desktop state and the bitmap module are global, so both are reset here to keep one test
    // from changing the next.
    void TearDown() override
    {
        PdResetDesktopState();
        cvBitmap::StBitmapInstance(nullptr);
    }
    ScratchFile scratch;
};

TEST_F(KindRecords, EveryKindIsWrittenAsItWasRead)
{
    for (const Record& r : CurrentRecords()) {
        scratch.Fill(r.bytes);
        std::unique_ptr<cvCommonIcon> object(r.read(scratch.file, CV_FILEVERSION));
        ASSERT_TRUE(object->AmIValid()) << r.kind;
        // The reader must stop exactly at the end of the record. In a desktop file the next object
        // starts there, so a byte too few or too many would spoil everything after it.
        EXPECT_EQ(scratch.Position(), static_cast<LONG>(r.bytes.size())) << r.kind;
        // The file is emptied before saving, so no byte of the original can make the comparison
        // succeed.
        scratch.Clear();
        ASSERT_EQ(object->cvSave(scratch.file, 0), 0) << r.kind;
        EXPECT_EQ(scratch.Content(), r.bytes) << r.kind;
    }
}

TEST_F(KindRecords, FieldsReadFromTheCurrentForm)
{
    const std::vector<Record> records = CurrentRecords();
    scratch.Fill(records[0].bytes);
    cvDocumentIcon doc(1, scratch.file, CV_FILEVERSION);
    EXPECT_STREQ(doc.GtDocApp(), "TEXT");
    EXPECT_STREQ(doc.GtDocDataset(), "MAIN");
    EXPECT_EQ(doc.GtDocNum(), 4711);
    EXPECT_EQ(doc.GtIconType(), cvDocumentType);

    scratch.Fill(records[3].bytes);
    cvUserAppIcon app(1, scratch.file, CV_FILEVERSION);
    EXPECT_EQ(app.GtMaxItemsProc(), -1);
    EXPECT_EQ(app.GtDoesConsume(), 1);
    EXPECT_STREQ(app.GtExecCommand(), "C:\\BIN\\EDIT.EXE /r");
    EXPECT_STREQ(app.GtWorkingDir(), "C:\\WORK");
    EXPECT_STREQ(app.GtAcceptApps(), "TEXT");
    EXPECT_EQ(app.GtRunMinimized(), 1);
    EXPECT_EQ(app.GtDocsPerLaunch(), 3);

    scratch.Fill(records[4].bytes);
    cvSearchIcon search(1, scratch.file, CV_FILEVERSION);
    EXPECT_EQ(search.GtProfSearch(), 1);
    EXPECT_EQ(search.GtDisplayLook(), 7);
    // The terminator ends the text, so 572 characters are expected from the block of 573 bytes.
    EXPECT_EQ(std::string(search.GtSearchCriteria()), Block(573, 'q'));
    EXPECT_EQ(std::string(search.GtCommentCriteria()), Block(65, 'c'));
    cvServices::cvscope_t scope{};
    search.cvGetSearchScope(scope);
    // The first and the last of the 65 scope bytes show that the scope was taken over whole.
    EXPECT_EQ(scope.bytes[0], 0x11);
    EXPECT_EQ(scope.bytes[64], 0x11);
}

TEST_F(KindRecords, OlderVersionsOfTheBodies)
{
    // Version 100: a service has no extra data; an application has no
    // documents per launch and takes the maximum items instead; a search has
    // no scope.
    RecordBytes service;
    service.common(100, 4, "Print").i16(1).i16(0).i16(1136);
    scratch.Fill(service.bytes);
    cvServiceIcon s(1, scratch.file, 100);
    ASSERT_TRUE(s.AmIValid());
    EXPECT_EQ(s.GtMenuCommand(), 1136);
    EXPECT_EQ(s.cvGetCopyOfExtraData(), nullptr);
    // The old form stores neither an alias id nor a display mode, so the object has to fill in 0
    // and 0x0200 by itself.
    EXPECT_EQ(s.GtAliasId(), 0);
    EXPECT_EQ(s.GtIconDisplayMode(), 0x0200);

    for (int version : {100, 110}) {
        RecordBytes app;
        app.common(version, 3, "Edit").i16(5).i16(0);
        // Only the third of the six texts is filled, so a text read too many or too few would put
        // the command in the wrong field.
        for (int i = 0; i < 6; ++i)
            app.text(i == 2 ? "EDIT.EXE" : "");
        app.i16(0).i16(1);
        // Version 110 stores 2 documents per launch. Version 100 ends before that word, and its
        // maximum of 5 items is used instead.
        if (version >= 110)
            app.i16(2);
        scratch.Fill(app.bytes);
        cvUserAppIcon a(1, scratch.file, version);
        ASSERT_TRUE(a.AmIValid()) << version;
        EXPECT_EQ(a.GtDocsPerLaunch(), version == 100 ? 5 : 2) << version;
        EXPECT_STREQ(a.GtExecCommand(), "EDIT.EXE");
        EXPECT_EQ(scratch.Position(), static_cast<LONG>(app.bytes.size())) << version;
    }

    RecordBytes search;
    search.common(100, 2, "Old search").i16(0);  // the extra folder word of version 100
    search.i32(-1).i16(77).i16(69).i32(0x02000000).i16(0).i16(0).i16(300).i16(200);
    search.i16(4).i16(0).text("fence");
    scratch.Fill(search.bytes);
    cvSearchIcon old(1, scratch.file, 100);
    ASSERT_TRUE(old.AmIValid());
    EXPECT_EQ(old.GtDisplayLook(), 4);
    EXPECT_EQ(old.GtProfSearch(), 0);
    EXPECT_STREQ(old.GtSearchCriteria(), "fence");
    EXPECT_EQ(old.GtCommentCriteria(), nullptr);
    cvServices::cvscope_t scope;
    // A nonzero byte is put in first, so the zeros checked below must have been written by the
    // object and cannot be left over from the caller's buffer.
    scope.bytes[3] = 9;
    old.cvGetSearchScope(scope);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(scope.bytes), 65), std::string(65, '\0'));
}

TEST_F(KindRecords, AListIsReadByItsOwnVersion)
{
    // A contents list of version 110 (an older alias list's) read while the
    // desktop file read is of version 400: the search takes the list's rules
    // (no display mode in its common part), so the document after it is
    // found where it starts.
    RecordBytes list;
    list.i16(2).i16(2).i16(2).i16(cvSearchType).common(110, cvSearchType, "Old search");
    list.i32(600).i16(77).i16(69).i32(0x02000000).i16(10).i16(20).i16(300).i16(200).i32(0).i32(0).i16(0).i16(0);
    list.raw(std::string(65, '\x22')).i16(4).i16(0).text("fence OR gate");
    list.i16(79).i16(2).i16(cvDocumentType).common(110, cvDocumentType, "Memo");
    list.text("TEXT", 9).text("MAIN", 9).i32(4711);
    scratch.Fill(list.bytes);
    // The global version says 400 while the call below passes 110. A reader that looked at the
    // global would expect two more bytes for the display mode, and all that follows would be
    // shifted.
    cvDiskIO::cvFileVersion = CV_FILEVERSION;
    cvFolderIcon folder(nullptr, 1, nullptr, "list", 599, POINT{77, 69}, 0);
    int count = 0;
    ASSERT_EQ(folder.cvReadIconDetails(scratch.file, count, nullptr, 110), 0);
    EXPECT_EQ(scratch.Position(), static_cast<LONG>(list.bytes.size()));
    ASSERT_EQ(count, 2);
    auto* search = dynamic_cast<cvSearchIcon*>(folder.GtDetailIcon(0));
    ASSERT_NE(search, nullptr);
    EXPECT_STREQ(search->GtIconText(), "Old search");
    // The list stores no display mode, so this is the default and not a value read from it.
    EXPECT_EQ(search->GtIconDisplayMode(), 0x0200);
    EXPECT_EQ(search->GtDisplayLook(), 4);
    EXPECT_STREQ(search->GtSearchCriteria(), "fence OR gate");
    cvServices::cvscope_t scope{};
    search->cvGetSearchScope(scope);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(scope.bytes), 65), std::string(65, '\x22'));
    auto* doc = dynamic_cast<cvDocumentIcon*>(folder.GtDetailIcon(1));
    // The document lies behind the search in the list, so its kind and number are right only if
    // the search was read to its exact end.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GtDocNum(), 4711);
}

TEST_F(KindRecords, APictureThatCannotBeLoadedIsWrittenBackAsRead)
{
    // icon 3 of a file on a drive that is not there now
    RecordBytes doc;
    doc.text("Q:\\ICONS\\TOOLS.EXE").i16(1).i16(3).text("Memo").i16(cvDocumentType).i16(0).i16(0).i16(0x0200);
    doc.text("TEXT", 9).text("MAIN", 9).i32(12);
    PictureResources resources;
    ASSERT_TRUE(resources.ok());
    // The first pass has a module for the fallback picture and the second has none. Whether a
    // picture shows differs, but the path and icon number written back must not.
    for (HINSTANCE module : {reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)), HINSTANCE{}}) {
        SCOPED_TRACE(module ? "with the resource module" : "without it");
        cvBitmap::StBitmapInstance(module);
        scratch.Fill(doc.bytes);
        std::unique_ptr<cvCommonIcon> read(cvReadDesktopObject(cvDocumentType, 1, scratch.file, CV_FILEVERSION, nullptr));
        ASSERT_TRUE(read && read->AmIValid());
        EXPECT_EQ(read->GtIsValidBmap(), module ? 1 : 0) << "the fallback picture shows";
        // The copy is made from the object and not from the file, so it has to carry over the path
        // and icon number that could not be loaded.
        std::unique_ptr<cvCommonIcon> copy(cvCopyDesktopObject(*read, 2));
        ASSERT_TRUE(copy && copy->AmIValid());
        for (cvCommonIcon* object : {read.get(), copy.get()}) {
            scratch.Clear();
            ASSERT_EQ(object->cvSave(scratch.file, 0), 0);
            EXPECT_EQ(scratch.Content(), doc.bytes);
        }
    }
}

TEST_F(KindRecords, EveryShortRecordIsInvalid)
{
    for (const Record& r : CurrentRecords())
        for (std::size_t cut = 0; cut < r.bytes.size(); ++cut) {
            scratch.Fill(r.bytes.substr(0, cut));
            std::unique_ptr<cvCommonIcon> object(r.read(scratch.file, CV_FILEVERSION));
            EXPECT_FALSE(object->AmIValid()) << r.kind << " cut at " << cut;
        }
}

TEST_F(KindRecords, AnAliasIsWrittenWithoutItsBody)
{
    const std::vector<Record> records = CurrentRecords();
    // One record of each kind is enough, so the second document and the full-text search are left
    // out.
    for (std::size_t i : {0u, 2u, 3u, 4u}) {
        scratch.Fill(records[i].bytes);
        std::unique_ptr<cvCommonIcon> source(records[i].read(scratch.file, CV_FILEVERSION));
        // A temporary common part bound to the alias list. Each alias below takes its look and
        // binding from it and its own id 2 from the constructor, so the 9 is not the id of the
        // alias.
        cvCommonIcon common(9, *source, "TEAM.ALS", 3);
        std::unique_ptr<cvCommonIcon> alias;
        if (auto* d = dynamic_cast<cvDocumentIcon*>(source.get()))
            alias = std::make_unique<cvDocumentIcon>(2, *d, common, "TEAM.ALS", 3);
        else if (auto* s = dynamic_cast<cvServiceIcon*>(source.get()))
            alias = std::make_unique<cvServiceIcon>(2, *s, common, "TEAM.ALS", 3);
        else if (auto* a = dynamic_cast<cvUserAppIcon*>(source.get()))
            alias = std::make_unique<cvUserAppIcon>(2, *a, common, "TEAM.ALS", 3);
        else
            alias = std::make_unique<cvSearchIcon>(2, dynamic_cast<cvSearchIcon&>(*source), common, "TEAM.ALS", 3);
        ASSERT_TRUE(alias->AmIValid()) << records[i].kind;
        EXPECT_EQ(alias->GtIconType(), source->GtIconType());
        scratch.Clear();
        ASSERT_EQ(alias->cvSave(scratch.file, 0), 0);
        const std::string caption = i == 0 ? "Annual report" : i == 2 ? "Printer" : i == 3 ? "Editor" : "Fences";
        // The expected bytes end with the common part, which now holds alias id 3 and the list
        // name. Any field of the kind itself written after it would make the content longer.
        EXPECT_EQ(scratch.Content(), Common400(source->GtIconType(), caption, 3, "TEAM.ALS").bytes) << records[i].kind;
    }
}

TEST_F(KindRecords, OverlongTextsAreCutToTheirFields)
{
    // A damaged file may give a code a larger maximum than its field has.
    RecordBytes doc = Common400(0, "x");
    // Both texts fit the stated maximum of 40, so that number gives no protection. The fields hold
    // 8 characters and a terminator, and the reader has to cut to that size while still stepping
    // over the whole stored text to reach the number.
    doc.text("APPLICATIONCODE", 40).text("DATASETNAME", 40).i32(1);
    scratch.Fill(doc.bytes);
    cvDocumentIcon d(1, scratch.file, CV_FILEVERSION);
    ASSERT_TRUE(d.AmIValid());
    EXPECT_STREQ(d.GtDocApp(), "APPLICAT");
    EXPECT_STREQ(d.GtDocDataset(), "DATASETN");
}

TEST_F(KindRecords, CopiesAreIndependent)
{
    const std::vector<Record> records = CurrentRecords();
    scratch.Fill(records[4].bytes);
    cvSearchIcon search(1, scratch.file, CV_FILEVERSION);
    cvSearchIcon copy(2, search);
    ASSERT_TRUE(copy.AmIValid());
    // The addresses must differ, since a shared buffer would change or vanish with the first
    // object that replaces its criteria.
    EXPECT_NE(copy.GtSearchCriteria(), search.GtSearchCriteria());
    EXPECT_EQ(std::string(copy.GtSearchCriteria()), std::string(search.GtSearchCriteria()));
    // Replaces the criteria and drops the comment of the original only; the copy must keep both of
    // its blocks.
    search.StSearchCriteria("other", nullptr, 0);
    EXPECT_EQ(search.GtCommentCriteria(), nullptr);
    EXPECT_EQ(std::string(copy.GtSearchCriteria()), Block(573, 'q'));
    EXPECT_NE(copy.GtCommentCriteria(), nullptr);

    scratch.Fill(records[3].bytes);
    cvUserAppIcon app(1, scratch.file, CV_FILEVERSION);
    cvUserAppIcon appCopy(2, app);
    app.StExecCommand("OTHER.EXE");
    // The copy was made before the command changed, so it still holds the old one. It also has its
    // own id, 2, and not that of the original.
    EXPECT_STREQ(appCopy.GtExecCommand(), "C:\\BIN\\EDIT.EXE /r");
    EXPECT_EQ(appCopy.GtDocsPerLaunch(), 3);
    EXPECT_EQ(appCopy.GtDetailId(), 2);
}

TEST(KindDefaults, NewObjects)
{
    TempDrives drives;
    cvUserAppIcon app(nullptr, 1, nullptr, "App");
    EXPECT_EQ(app.GtIconType(), cvApplicationType);
    // A maximum of 0 makes a new application refuse drops until it is set up, whereas a new
    // service starts at 1 and takes a single item.
    EXPECT_EQ(app.GtMaxItemsProc(), 0);
    EXPECT_EQ(app.GtIsCVApp(), 1);
    EXPECT_EQ(app.GtDocsPerLaunch(), 0);
    EXPECT_EQ(app.GtRunMinimized(), 0);
    EXPECT_EQ(app.GtDoesReceive(), 1);
    EXPECT_EQ(app.GtDoesConsume(), 0);

    cvServiceIcon service(nullptr, 2, nullptr, "Print", 1136);
    EXPECT_EQ(service.GtIconType(), cvServiceType);
    EXPECT_EQ(service.GtMaxItemsProc(), 1);
    EXPECT_EQ(service.GtMenuCommand(), 1136);
    EXPECT_EQ(service.cvGetCopyOfExtraData(), nullptr);

    // A DMS name longer than a code's field is cut to 8 characters.
    cvDocumentIcon doc(nullptr, 3, nullptr, "Memo", 0, "TEXT", "ABCDEFGHIJ");
    EXPECT_EQ(doc.GtIconType(), cvDocumentType);
    EXPECT_STREQ(doc.GtDocDataset(), "ABCDEFGH");
    EXPECT_EQ(doc.GtDoesReceive(), 0);
    EXPECT_EQ(doc.IconProperties(), -1);  // no parent window
}

} // namespace
