/*
 * Checks how a cvFolderIcon holds, stores, reads, copies and moves the objects in it. A contents
 * list goes out through cvSaveIconDetails and comes back through cvReadIconDetails; cvSaveDetails
 * and cvReadDetails do the same for a whole tree of folders. Folder numbers, parents and windows
 * are kept in static state of cvFolderIcon that all folders share, so several tests call
 * PdResetFolders between saving and reading. Objects added with AddFolderDetail belong to the
 * folder, while messages to a window are caught by a RecordingWindow and looked at afterwards.
 */
#include "core/dtmsgs.h"
#include "objects/objmsgs.h"
#include "objects_world.h"

#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "alias/aliastmp.h"

#include <memory>

namespace {

class ContentsTest : public ObjectsWorld {
protected:
    // Destroys the folders while the base fixture still stands. Left to the destructor of the
    // vector, they would go only after ObjectsWorld::TearDown had run.
    void TearDown() override
    {
        folders.clear();
        ObjectsWorld::TearDown();
    }

    // The vector owns the folder and the caller gets a plain pointer. That pointer stays good when
    // the vector grows, because only the unique_ptrs move and not the folders.
    cvFolderIcon* NewFolder(std::int32_t number, const char* title = "folder")
    {
        folders.push_back(std::make_unique<cvFolderIcon>(nullptr, cvFolderIcon::GtNextDtlId(), "F.ICO", title,
                                                         number, POINT{77, 69}, cvDefaultFolderColor));
        return folders.back().get();
    }

    // The parent owns the new folder and deletes it with itself, so callers must not free the
    // result or put it into the folders vector.
    static cvFolderIcon* SubFolder(cvFolderIcon& parent, std::int32_t number, int x, int y)
    {
        auto* sub = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "F.ICO", "sub", number, POINT{77, 69},
                                     cvDefaultFolderColor);
        parent.AddFolderDetail(x, y, sub);
        return sub;
    }

    static cvDocumentIcon* Document(cvFolderIcon& parent, std::int32_t docNumber, int x, int y)
    {
        auto* doc = new cvDocumentIcon(nullptr, cvFolderIcon::GtNextDtlId(), "D.ICO", "a document", docNumber,
                                       "WORD", "MAIN");
        parent.AddFolderDetail(x, y, doc);
        return doc;
    }

    // Reads one contents list from bytes into folder.
    int ReadList(cvFolderIcon& folder, const std::string& bytes, int& count)
    {
        HFILE in = OpenBytes(bytes);
        // Returns 0 on success and -1 on failure. The null argument is the alias start list,
        // without which alias entries cannot be resolved.
        const int result = folder.cvReadIconDetails(in, count, nullptr);
        _lclose(in);
        return result;
    }

    std::vector<std::unique_ptr<cvFolderIcon>> folders;
};

// An object that says when it is deleted.
class Watched : public cvCommonIcon {
public:
    // Keeps a reference to the flag, so the flag must outlive the object, which writes to it in
    // its destructor.
    explicit Watched(bool& gone) : cvCommonIcon(nullptr, cvFolderIcon::GtNextDtlId(), "", ""), gone_(gone) {}
    ~Watched() override { gone_ = true; }

private:
    bool& gone_;
};

TEST_F(ContentsTest, AFolderDeletesWhatItHoldsToAnyDepthUnlessAMoveTookIt)
{
    bool deep = false, near = false, removed = false;
    auto* top = new cvFolderIcon(nullptr, cvFolderIcon::GtNextDtlId(), "F.ICO", "top", 60, POINT{77, 69},
                                 cvDefaultFolderColor);
    // Puts the watched object three levels down: folder 60 holds 61, 61 holds 62, and 62 holds the
    // object.
    SubFolder(*SubFolder(*top, 61, 2, 2), 62, 2, 2)->AddFolderDetail(new Watched(deep));
    top->AddFolderDetail(new Watched(near));
    auto* taken = new Watched(removed);
    top->AddFolderDetail(taken);
    // Takes the entry out without deleting it. From here on the test owns it and frees it at the
    // end.
    top->DelFolderDetail(taken, 0);

    // The last argument 1 asks for a move, which leaves top empty; deleting top straight after
    // must therefore touch none of the objects.
    auto* moved = new cvFolderIcon(cvFolderIcon::GtNextDtlId(), *top, 1);
    delete top;
    EXPECT_FALSE(deep || near) << "the move took them";
    delete moved;
    EXPECT_TRUE(deep && near);
    EXPECT_FALSE(removed) << "an entry taken out is no longer the folder's";
    delete taken;
}

TEST_F(ContentsTest, ContentsListRoundTripsByteForByte)
{
    cvFolderIcon* folder = NewFolder(1);
    Document(*folder, 1001, 2, 2);
    // A mode other than the normal one makes the round trip cover the display mode of an entry as
    // well.
    SubFolder(*folder, 5, 79, 2)->StIconDisplayMode(cvModeSelected);
    Document(*folder, 1002, 2, 71);
    const std::string first = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });

    cvFolderIcon* back = NewFolder(2);
    // Starts at -1 so that a reader that never sets the count cannot pass by luck.
    int count = -1;
    ASSERT_EQ(ReadList(*back, first, count), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(back->GtNumFldrDtls(), 3);
    EXPECT_EQ(back->GtDetailIcon(1)->GtIconType(), cvFolderType);
    EXPECT_EQ(back->GtFolderDetail(2)->y, 71);
    EXPECT_EQ(static_cast<cvDocumentIcon*>(back->GtDetailIcon(2))->GtDocNum(), 1002);
    EXPECT_EQ(cvFolderIcon::FolderOnParentNumber(5), 2) << "a sub-folder read knows its parent";

    const std::string second = Written([&](HFILE f) { return back->cvSaveIconDetails(f, 0); });
    EXPECT_EQ(first, second);
}

TEST_F(ContentsTest, RemovedObjectsAreNotWrittenButHiddenOnesAre)
{
    cvFolderIcon* folder = NewFolder(1);
    Document(*folder, 1, 2, 2)->StIconDisplayMode(cvModeRemoved);
    Document(*folder, 2, 79, 2)->StIconDisplayMode(cvModeDragHidden);
    Document(*folder, 3, 156, 2);
    const std::string bytes = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });
    ASSERT_GE(bytes.size(), 2u);
    // The list opens with its count as a 16-bit word, low byte first. Of the three documents the
    // removed one is skipped, which gives the bytes 2 and 0; a count that still said 3 would send
    // a reader past the last entry.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
}

TEST_F(ContentsTest, AliasObjectsOfAListNoLongerShownAreLeftOut)
{
    // a folder read while it showed OLD.ALS, now showing NEW.ALS
    cvFolderIcon* source = NewFolder(1);
    source->StAliasName("OLD.ALS");
    const std::string record = Written([&](HFILE f) { return source->cvSave(f, 0); });
    HFILE in = OpenBytes(record);
    // The folder has to come from a record, since reading is what tells it which list it was
    // loaded with; setting the name on a fresh folder would not do.
    folders.push_back(std::make_unique<cvFolderIcon>(cvFolderIcon::GtNextDtlId(), in, nullptr, CV_FILEVERSION));
    _lclose(in);
    cvFolderIcon* folder = folders.back().get();
    ASSERT_TRUE(folder->AmIValid());

    auto alias = [&](const char* list, int x) {
        auto* doc = Document(*folder, 7, x, 2);
        doc->StAliasListName(list);
        doc->StAliasId(1);
    };
    alias("OLD.ALS", 2);
    alias("NEW.ALS", 79);
    Document(*folder, 8, 156, 2);
    auto countWritten = [&] {
        const std::string bytes = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });
        // Looks at the low byte of the count only, which is enough for the three entries here and
        // for counts up to 255. The cast to unsigned keeps values above 127 from turning negative.
        return static_cast<int>(static_cast<unsigned char>(bytes.at(0)));
    };
    EXPECT_EQ(countWritten(), 3) << "still showing the loaded list";
    folder->StAliasName("NEW.ALS");
    // The document bound to OLD.ALS drops out; the one bound to NEW.ALS and the plain one remain.
    EXPECT_EQ(countWritten(), 2);
    folder->StAliasName(nullptr);
    // Showing no list at all also counts as no longer showing the loaded one, so one of the three
    // is still left out.
    EXPECT_EQ(countWritten(), 2);
}

TEST_F(ContentsTest, AnAliasObjectIsWrittenAsAnAliasEntry)
{
    cvFolderIcon* folder = NewFolder(1);
    auto* doc = Document(*folder, 7, 2, 2);
    doc->StAliasListName("L.ALS");
    doc->StAliasId(2);
    const std::string bytes = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });
    // The qualified name bypasses the virtual call, so only the common part of the record is
    // written and none of the document's own fields.
    const std::string common = Written([&](HFILE f) { return doc->cvCommonIcon::cvSave(f, 0); });
    // The expected bytes are a count of 1, the position 2, 2, the type word -1 that marks an alias
    // entry, and the common record.
    EXPECT_EQ(bytes, Bytes().Word(1).Word(2).Word(2).Word(-1).Raw(common).str());

    // read without an alias start list the entry cannot be resolved: dropped
    cvFolderIcon* back = NewFolder(2);
    int count = -1;
    // An alias entry that cannot be resolved is no error: the result is 0, and the count goes down
    // to the number of objects really read.
    EXPECT_EQ(ReadList(*back, bytes, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(back->GtNumFldrDtls(), 0);
}

TEST_F(ContentsTest, AnEntryAtMinusOneIsPlacedAutomatically)
{
    cvFolderIcon* folder = NewFolder(1);
    Document(*folder, 1, 2, 2);
    const std::string one = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });
    // the same document twice, the second at x = -1
    const std::string entry = one.substr(2);
    std::string autoEntry = entry;
    // The first two bytes of an entry hold x, low byte first, so FF FF is -1. The y word behind it
    // keeps its value.
    autoEntry[0] = static_cast<char>(0xFF);
    autoEntry[1] = static_cast<char>(0xFF);
    const std::string bytes = Bytes().Word(2).Raw(entry).Raw(autoEntry).str();

    cvFolderIcon* back = NewFolder(2);
    // Gives automatic placing a window area to work in, with room for several columns.
    back->StLastOpenSize(POINT{600, 400});
    int count = 0;
    ASSERT_EQ(ReadList(*back, bytes, count), 0);
    ASSERT_EQ(back->GtNumFldrDtls(), 2);
    // The first object sits at 2, 2 and the folders here are made with a spacing of 77 by 69, so
    // the next free place in the row is 2 + 77 = 79, with y still 2.
    EXPECT_EQ(back->GtFolderDetail(1)->x, 79);
    EXPECT_EQ(back->GtFolderDetail(1)->y, 2);
}

TEST_F(ContentsTest, AnOpenFolderGetsItsObjectsThroughItsWindow)
{
    cvFolderIcon* folder = NewFolder(1);
    Document(*folder, 1, 2, 2);
    const std::string bytes = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });

    RecordingWindow window;
    cvFolderIcon* shown = NewFolder(9);
    // Enters the window for folder 9 before the read. The reader finds it by the folder's number
    // and sends the objects there instead of adding them itself.
    cvFolderIcon::OpenFolderAs(9, window.hwnd, 0);
    int count = 0;
    ASSERT_EQ(ReadList(*shown, bytes, count), 0);
    EXPECT_EQ(shown->GtNumFldrDtls(), 0) << "the window adds it";
    const auto sent = window.Received(DM_ADDWINDOWDTL);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 0u) << "the window is not visible";
    // The object travels in the message and no folder has taken it, so the test has to delete it.
    auto* object = AddWindowDtlObject(sent[0].lParam);
    EXPECT_EQ(object->GtIconType(), cvDocumentType);
    delete object;
}

TEST_F(ContentsTest, DamagedListsFailCleanly)
{
    cvFolderIcon* folder = NewFolder(1);
    Document(*folder, 1, 2, 2);
    SubFolder(*folder, 4, 79, 2);
    const std::string whole = Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); });
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        cvFolderIcon* back = NewFolder(100 + static_cast<int>(cut));
        int count = 0;
        EXPECT_EQ(ReadList(*back, whole.substr(0, cut), count), -1) << "cut at " << cut;
        // The list has two entries and a cut always damages at least the last, so no more than the
        // first can have been added.
        EXPECT_LE(back->GtNumFldrDtls(), 1);
    }

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The offsets skip what each case replaces: substr(2) drops the count word, and substr(8)
    // drops count, x, y and type, four words of two bytes. The count of 30000 is in range as a
    // number but has only two entries behind it.
    const Case cases[] = {
        {"negative count", Bytes().Word(-3).str()},
        {"count beyond the file", Bytes().Word(30000).Raw(whole.substr(2)).str()},
        {"unknown type", Bytes().Word(1).Word(2).Word(2).Word(9).Raw(whole.substr(8)).str()},
        {"type below -1", Bytes().Word(1).Word(2).Word(2).Word(-2).Raw(whole.substr(8)).str()},
        {"huge caption length", Bytes().Word(1).Word(2).Word(2).Word(0).Text("P").Word(1).Word(0).Word(0).Word(32767).str()},
        {"negative caption length", Bytes().Word(1).Word(2).Word(2).Word(0).Text("P").Word(1).Word(0).Word(0).Word(-5).str()},
    };
    for (const Case& c : cases) {
        cvFolderIcon* back = NewFolder(500);
        int count = 0;
        EXPECT_EQ(ReadList(*back, c.bytes, count), -1) << c.what;
    }

    // A folder entry whose record says another type: it would be written
    // back under that type, which no reader takes for a folder.
    cvFolderIcon* single = NewFolder(2);
    SubFolder(*single, 5, 2, 2);
    std::string other = Written([&](HFILE f) { return single->cvSaveIconDetails(f, 0); });
    // The length 4 is given because a plain literal would end at its zero byte. Adding 4 steps
    // over the caption and its terminator to the type word, and the assertion below makes sure
    // that the offset really hits it.
    const std::size_t typeAt = other.find(std::string("sub\0", 4)) + 4;
    ASSERT_EQ(other.substr(typeAt, 2), std::string("\1\0", 2));
    other[typeAt] = '\xfe';
    int count = 0;
    EXPECT_EQ(ReadList(*NewFolder(501), other, count), -1);
}

TEST_F(ContentsTest, FoldersCopyAndMove)
{
    RecordingWindow window;
    cvFolderIcon* source = NewFolder(20, "source");
    Document(*source, 1, 2, 2);
    cvFolderIcon* inner = SubFolder(*source, 21, 79, 2);
    Document(*inner, 2, 2, 2);
    source->StAliasName("A.ALS");

    // a copy: new numbers all the way down, objects copied, placed anew
    cvFolderIcon::StNextFolderNum(30);
    // The last argument 0 asks for a copy. Numbers are drawn from the counter set to 30, the outer
    // folder first: it gets 30, and the inner one gets 31.
    folders.push_back(std::make_unique<cvFolderIcon>(cvFolderIcon::GtNextDtlId(), *source, 0));
    cvFolderIcon* copy = folders.back().get();
    ASSERT_TRUE(copy->AmIValid());
    EXPECT_EQ(copy->GtFolderNum(), 30);
    EXPECT_STREQ(copy->GtIconText(), "source");
    ASSERT_EQ(copy->GtNumFldrDtls(), 2);
    auto* copiedInner = dynamic_cast<cvFolderIcon*>(copy->GtDetailIcon(1));
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_EQ(copiedInner->GtFolderNum(), 31);
    EXPECT_NE(copiedInner, inner);
    EXPECT_EQ(copiedInner->GtNumFldrDtls(), 1);
    EXPECT_NE(copy->GtDetailIcon(0), source->GtDetailIcon(0));
    EXPECT_EQ(cvFolderIcon::FolderOnParentNumber(31), 30);
    EXPECT_EQ(source->GtNumFldrDtls(), 2) << "the source keeps its objects";

    // a move: the same number and objects; the window showing it is told
    cvFolderIcon::OpenFolderAs(20, window.hwnd, 0);
    // With 1 as last argument the objects change hands instead of being copied. The window entered
    // for folder 20 would otherwise keep a pointer to the emptied source, so it is sent the new
    // one.
    folders.push_back(std::make_unique<cvFolderIcon>(cvFolderIcon::GtNextDtlId(), *source, 1));
    cvFolderIcon* moved = folders.back().get();
    EXPECT_EQ(moved->GtFolderNum(), 20);
    EXPECT_EQ(moved->GtNumFldrDtls(), 2);
    EXPECT_EQ(moved->GtDetailIcon(1), inner);
    EXPECT_STREQ(moved->GtAliasName(), "A.ALS");
    EXPECT_EQ(source->GtNumFldrDtls(), 0);
    const auto told = window.Received(DM_SETNEWFOLDERPTR);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(SetNewFolderPtrFolder(told[0].lParam), moved);
}

TEST_F(ContentsTest, TheAliasFormTakesTheEntrysFaceAndTheSourcesGeometry)
{
    cvFolderIcon* source = NewFolder(40, "source");
    source->StFolderSpace(POINT{90, 80});
    source->StScrollYPos(33);
    cvCommonIcon entry(nullptr, 600, "ENTRY.ICO", "as listed");
    cvFolderIcon::StNextFolderNum(70);
    // Caption comes from the entry, spacing and scroll position from the source, and the binding
    // from the last two arguments. The folder number is neither's: it is taken from the counter,
    // here 70.
    cvFolderIcon alias(601, *source, entry, "L.ALS", 4);
    ASSERT_TRUE(alias.AmIValid());
    EXPECT_STREQ(alias.GtIconText(), "as listed");
    EXPECT_EQ(alias.GtAliasId(), 4);
    EXPECT_STREQ(alias.GtAliasListName(), "L.ALS");
    EXPECT_EQ(alias.GtFolderNum(), 70);
    EXPECT_EQ(alias.GtFolderSpace().x, 90);
    EXPECT_EQ(alias.GtScrollYPos(), 33);
    EXPECT_EQ(alias.GtNumFldrDtls(), 0);
}

TEST_F(ContentsTest, KnownFoldersAndWindowSwitching)
{
    RecordingWindow w3, w5, w9;
    // The folders are entered out of order, as 5, 9, 3 and 7. They are kept sorted by number,
    // which is why index 0 below is folder 3.
    cvFolderIcon::OpenFolderAs(5, w5.hwnd, 1);
    cvFolderIcon::OpenFolderAs(9, w9.hwnd, 5);
    cvFolderIcon::OpenFolderAs(3, w3.hwnd, 1);
    cvFolderIcon::OpenFolderAs(7, nullptr, 5);
    cvFolderIcon::OpenFolderAs(9, w9.hwnd, 0);  // a 0 parent keeps the known one
    // Five calls make four entries, because the second call for 9 updates the one it already has.
    EXPECT_EQ(cvFolderIcon::GtNumberOfFolders(), 4);
    EXPECT_EQ(cvFolderIcon::GtOpenFolderDtl(0)->foldernum, 3);
    EXPECT_EQ(cvFolderIcon::FolderOnParentNumber(9), 5);
    EXPECT_EQ(cvFolderIcon::FolderOnParentWindow(9), w5.hwnd);
    // Folder 7 is known but was entered without a window, and 4 was never entered; both give null,
    // so null alone does not tell the two apart.
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(7), nullptr);
    EXPECT_EQ(cvFolderIcon::AlreadyOpenAs(4), nullptr);

    cvFolderIcon* five = NewFolder(5);
    // With 1 the search goes up through the numbers and with 0 down. From 5 upwards it passes over
    // 7 and stops at 9; downwards it stops at 3.
    EXPECT_EQ(five->FindNextWindow(1), w9.hwnd) << "7 has no window";
    EXPECT_EQ(five->FindNextWindow(0), w3.hwnd);
    cvFolderIcon* nine = NewFolder(9);
    EXPECT_EQ(nine->FindNextWindow(1), w3.hwnd) << "wraps to the smallest";
    cvFolderIcon* three = NewFolder(3);
    EXPECT_EQ(three->FindNextWindow(0), w9.hwnd) << "wraps to the largest";
}

TEST_F(ContentsTest, OpenFoldersAreReopenedDepthFirst)
{
    RecordingWindow main;
    cvFolderIcon* root = NewFolder(1);
    cvFolderIcon* a = SubFolder(*root, 2, 2, 2);
    cvFolderIcon* b = SubFolder(*a, 3, 2, 2);
    cvFolderIcon* c = SubFolder(*root, 4, 79, 2);
    cvFolderIcon* gone = SubFolder(*root, 5, 156, 2);
    a->cvSetOpenStatus(cvFolderOpen);
    b->cvSetOpenStatus(cvFolderOpen | cvFolderMaximized);
    // Maximized without the open bit is not enough to have a folder reopened, so c must not be
    // asked for.
    c->cvSetOpenStatus(cvFolderMaximized);
    gone->cvSetOpenStatus(cvFolderOpen);
    gone->StIconDisplayMode(cvModeRemoved);
    // Requests go out for a and then for b inside it, the parent before its child. The removed
    // folder is passed over although its open bit is set.
    root->cvOpenDetails(main.hwnd);
    const auto asked = main.Received(DM_CREATEAFOLDER);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(CreateAFolderFolder(asked[0].lParam), a);
    EXPECT_EQ(CreateAFolderFolder(asked[1].lParam), b);
}

TEST_F(ContentsTest, AFolderTreeRoundTripsInOneFile)
{
    cvFolderIcon* root = NewFolder(1);
    cvFolderIcon* a = SubFolder(*root, 2, 2, 2);
    Document(*a, 11, 2, 2);
    cvFolderIcon* b = SubFolder(*a, 3, 79, 2);
    Document(*b, 12, 2, 2);
    Document(*root, 13, 79, 2);
    SubFolder(*root, 4, 156, 2)->StIconDisplayMode(cvModeRemoved);
    const std::string first = Written([&](HFILE f) { return root->cvSaveDetails(f, 0); });

    // Forgets the folders known so far, so that the parents and the next number checked below can
    // only come from the read.
    cvFolderIcon::PdResetFolders();
    cvFolderIcon* back = NewFolder(1);
    HFILE in = OpenBytes(first);
    ASSERT_EQ(back->cvReadDetails(nullptr, in), 0);
    _lclose(in);
    ASSERT_EQ(back->GtNumFldrDtls(), 2) << "the removed folder was not saved";
    auto* backA = dynamic_cast<cvFolderIcon*>(back->GtDetailIcon(0));
    ASSERT_NE(backA, nullptr);
    ASSERT_EQ(backA->GtNumFldrDtls(), 2);
    auto* backB = dynamic_cast<cvFolderIcon*>(backA->GtDetailIcon(1));
    ASSERT_NE(backB, nullptr);
    EXPECT_EQ(backB->GtFolderNum(), 3);
    EXPECT_EQ(backB->GtNumFldrDtls(), 1);
    EXPECT_EQ(cvFolderIcon::FolderOnParentNumber(3), 2);
    // The highest number read is 3, so the next free one is 3 + 1 = 4. Folder 4 was removed and
    // never saved, so its number is free again.
    EXPECT_EQ(cvFolderIcon::cvNextFolderNumber, 4);
    EXPECT_EQ(Written([&](HFILE f) { return back->cvSaveDetails(f, 0); }), first);
}

TEST_F(ContentsTest, AFolderNumberMetTwiceIsRefused)
{
    // folder 2 holds a folder that again has number 2: its list would be
    // read for ever in a desktop of one file per folder
    cvFolderIcon* root = NewFolder(1);
    cvFolderIcon* a = SubFolder(*root, 2, 2, 2);
    SubFolder(*a, 2, 2, 2);
    // Saving such a tree still works; the repeated number is noticed only when reading.
    const std::string bytes = Written([&](HFILE f) { return root->cvSaveDetails(f, 0); });
    cvFolderIcon::PdResetFolders();
    cvFolderIcon* back = NewFolder(1);
    HFILE in = OpenBytes(bytes);
    EXPECT_EQ(back->cvReadDetails(nullptr, in), -1);
    _lclose(in);

    // the same with the main folder's own number further down
    cvFolderIcon* root2 = NewFolder(1);
    // Builds 1 holding 5 holding 1, so the repeated number is that of the folder the read starts
    // from.
    SubFolder(*SubFolder(*root2, 5, 2, 2), 1, 2, 2);
    const std::string again = Written([&](HFILE f) { return root2->cvSaveDetails(f, 0); });
    cvFolderIcon* back2 = NewFolder(1);
    in = OpenBytes(again);
    EXPECT_EQ(back2->cvReadDetails(nullptr, in), -1);
    _lclose(in);
}

TEST_F(ContentsTest, ACountAboveTheFieldFailsTheSave)
{
    cvFolderIcon* folder = NewFolder(1);
    // One look serves all the objects. They hold it with status 0 and so do not delete it, which
    // is why the test does so at the end.
    auto* look = LookOfSize(0, 0);
    // 32768 is one more than 32767, the largest count a signed 16-bit field can hold.
    for (int i = 0; i < 32768; ++i) {
        auto* object = new cvCommonIcon(nullptr, cvFolderIcon::GtNextDtlId(), "", "");
        object->StIconLookStatus(0, look);
        folder->AddFolderDetail(i % 100, i / 100, object);
    }
    // The -1 is the result expected from the save, and the empty string shows that it fails before
    // a single byte is written.
    EXPECT_EQ(Written([&](HFILE f) { return folder->cvSaveIconDetails(f, 0); }, -1), "");
    delete look;
}

TEST_F(ContentsTest, SubFoldersShowingAListAreEnteredInTheAliasStartList)
{
    cvFolderIcon* root = NewFolder(1);
    cvFolderIcon* a = SubFolder(*root, 2, 2, 2);
    SubFolder(*a, 3, 2, 2)->StAliasName("DEEP.ALS");
    a->StAliasName("TOP.ALS");
    const std::string bytes = Written([&](HFILE f) { return root->cvSaveDetails(f, 0); });

    cvFolderIcon::PdResetFolders();
    cvFolderIcon* back = NewFolder(1);
    AliasStartArray aliasStart(3, 1);
    HFILE in = OpenBytes(bytes);
    // The read fills the array as it meets sub-folders that show a list, at the second level as
    // well as the first.
    ASSERT_EQ(back->cvReadDetails(&aliasStart, in), 0);
    _lclose(in);
    auto* backA = dynamic_cast<cvFolderIcon*>(back->GtDetailIcon(0));
    ASSERT_NE(backA, nullptr);
    ASSERT_NE(aliasStart.FindList("TOP.ALS"), nullptr);
    EXPECT_EQ(aliasStart.FindList("TOP.ALS")->GtAttachedFolder(), backA);
    ASSERT_NE(aliasStart.FindList("DEEP.ALS"), nullptr);
    // The entry must point at the folder object just read, here the one inside folder 2, since
    // that is where the objects of the list belong.
    EXPECT_EQ(aliasStart.FindList("DEEP.ALS")->GtAttachedFolder(), backA->GtDetailIcon(0));
}

} // namespace
