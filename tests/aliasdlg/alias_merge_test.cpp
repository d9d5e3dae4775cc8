// A save under the list's own name merges what this desktop changed into
// what the file holds now.
#include "tests/aliasdlg/alias_window_world.h"

namespace {

class AliasMerge : public AliasWindowWorld {
protected:
    // The list as this desktop read it.
    std::unique_ptr<cvFolderIcon> Read(const char* name, cvAliasListData& data)
    {
        auto list = cvNewAliasListFolder();
        data.list = list.get();
        data.managers = &managers;
        EXPECT_EQ(cvReadAliasFile(name, data), 0);
        edits.Reset(*list);
        return list;
    }
    static cvCommonIcon* Entry(cvFolderIcon& list, int id)
    {
        for (int i = 0; i < list.GtNumFldrDtls(); ++i)
            if (list.GtDetailIcon(i)->GtAliasId() == id)
                return list.GtDetailIcon(i);
        return nullptr;
    }

    cvManagerDetailArray managers;
    cvAliasEdits edits;
};

TEST_F(AliasMerge, ChangesOfBothDesktopsAndTheOthersManagersStay)
{
    WriteList("TEAM.ALS", "CLERK", {cvManagerDetail("BOB", 1, 1, 1)}, {0, 1, 2});
    cvAliasListData mine;
    auto list = Read("TEAM.ALS", mine);

    // Meanwhile another desktop renames doc0, drops doc2 and makes BOB
    // modify only.
    {
        cvAliasListData theirs;
        cvManagerDetailArray theirManagers;
        auto other = cvNewAliasListFolder();
        theirs.list = other.get();
        theirs.managers = &theirManagers;
        ASSERT_EQ(cvReadAliasFile("TEAM.ALS", theirs), 0);
        Entry(*other, -1)->StTextStr("doc0 (theirs)");
        other->DelFolderDetail(Entry(*other, -3), 1);
        theirManagers.GtManager(0)->SetCreate(0);
        std::unique_ptr<cvFolderIcon> merged;
        ASSERT_EQ(cvSaveAliasFile("TEAM.ALS", theirs, nullptr, merged), cvAliasSaveResult::saved);
    }

    // Here doc1 is renamed and doc0 left alone.
    Entry(*list, -2)->StTextStr("doc1 (mine)");
    edits.modified.insert(-2);
    std::unique_ptr<cvFolderIcon> merged;
    ASSERT_EQ(cvSaveAliasFile("TEAM.ALS", mine, &edits, merged), cvAliasSaveResult::saved);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(Captions(*merged), (std::vector<std::string>{"doc0 (theirs)", "doc1 (mine)"}));
    EXPECT_EQ(ReadList("TEAM.ALS").names, Captions(*merged));
    // The managers were not edited here: the file's stay.
    ASSERT_EQ(managers.cvGetTotal(), 1);
    EXPECT_FALSE(managers.GtManager(0)->CanCreate());
    EXPECT_TRUE(managers.GtManager(0)->CanModify());
}

} // namespace
