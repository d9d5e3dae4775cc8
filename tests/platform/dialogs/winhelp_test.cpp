// Help files: the reader on good and damaged files, and the help window.
#include "platform/win/dosdrives.h"
#include "platform/win/helpfile.h"
#include "platform/win/msgbox.h"
#include "platform/win/user.h"
#include "platform/win/window_internal.h"
#include "platform/win/winhelp.h"

#include <QApplication>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Checks the help-file parser directly on byte strings, then the help window through WinHelp. Both
// halves read the same sample.hlp; if it cannot be opened the string is empty, which the parser
// refuses, so the first parser test stops there. The window tests write their files into a
// temporary directory, make it drive C, and collect message boxes in a vector instead of showing
// them. They reach the window only through Qt object names and the platform calls, and TearDown
// must close it before the drive table goes back.
std::string Fixture()
{
    std::ifstream in(std::string(PD_FIXTURES_DIR) + "/dialogs/sample.hlp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpFile, ReadsTopicsParagraphsAndLinks)
{
    auto parsed = pdwin::ParseHelpFile(Fixture());
    // The ASSERT must come before the dereference below, because a refused file leaves the
    // optional empty.
    ASSERT_TRUE(parsed.file) << parsed.error;
    const pdwin::HelpFile& f = *parsed.file;
    EXPECT_EQ(f.title, "Sample Help");
    EXPECT_EQ(f.contents, 1u);
    ASSERT_EQ(f.topics.size(), 3u);
    // Find takes a context number, not a position in topics.
    const pdwin::Topic* contents = f.Find(1);
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->paragraphs.size(), 1u);
    const auto& spans = contents->paragraphs[0];
    // A paragraph is split at each link. Plain text, link, plain text, link make up the first four
    // spans, and the blanks beside a link stay with the plain text.
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "Start with ");
    EXPECT_EQ(spans[1].text, "Icon Format");
    EXPECT_EQ(spans[1].link, 2012u);
    EXPECT_EQ(spans[2].text, " or read about ");
    EXPECT_EQ(spans[3].link, 2013u);
    EXPECT_EQ(f.Find(2012)->paragraphs.size(), 2u);
    // An unknown context gives null and does not fall back to the contents topic.
    EXPECT_EQ(f.Find(99), nullptr);
}

TEST(HelpFile, ReadsFilesWithCrLfLineEnds)
{
    std::string crlf;
    for (char c : Fixture()) {
        // Puts a CR before each LF, so "a\n" becomes "a\r\n". The fixture itself has to use bare
        // LFs, or this would produce two CRs in a row.
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    auto parsed = pdwin::ParseHelpFile(crlf);
    ASSERT_TRUE(parsed.file) << parsed.error;
    // The exact comparison would fail if the CR stayed at the end of the title.
    EXPECT_EQ(parsed.file->title, "Sample Help");
    EXPECT_EQ(parsed.file->Find(2012)->title, "Icon Format");
    EXPECT_EQ(parsed.file->Find(1)->paragraphs[0][2].text, " or read about ");
}

// The input is a std::string so that it can hold zero bytes; error is only the start of the
// expected message.
struct Damage {
    std::string bytes;
    const char* error;
};

class DamagedHelpFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedHelpFile, IsRefusedWithItsLine)
{
    auto parsed = pdwin::ParseHelpFile(GetParam().bytes);
    EXPECT_FALSE(parsed.file.has_value());
    // Searching backwards from position 0 can match only at position 0, so this is a "starts with"
    // test; any other outcome gives npos. The message is free to continue after the prefix.
    EXPECT_EQ(parsed.error.rfind(GetParam().error, 0), 0u) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedHelpFile,
    testing::Values(Damage{"", "line 1: not a help file"}, Damage{std::string("MZ\x90\x00\x03", 5), "line 1: control byte"},
                    Damage{"PDHELP 2\nTOPIC 1 A\n", "line 1: not a help file"},
                    Damage{"PDHELP 1\n", "line 1: no topics"},
                    Damage{"PDHELP 1\nhello\n", "line 2: text before"},
                    Damage{"PDHELP 1\nTOPIC x A\n", "line 2: topic without"},
                    Damage{"PDHELP 1\nTOPIC 1\n", "line 2: topic title"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nTOPIC 1 B\n", "line 3: context 1 used twice"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nsee {b|2}\n", "line 3: link to a missing topic 2"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nsee {b|2\n", "line 3: link not closed"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nsee {b}\n", "line 3: link needs"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nsee {b|99999999999}\n", "line 3: link context is not"},
                    Damage{"PDHELP 1\nCONTENTS 7\nTOPIC 1 A\n", "line 2: CONTENTS names a missing"},
                    Damage{"PDHELP 1\nTOPIC 1 A\n" + std::string(5000, 'x') + "\n", "line 3: line too long"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nbad\x01 byte\n", "line 3: control byte"},
                    Damage{"PDHELP 1\nTOPIC 1 A\nbad\r byte\n", "line 3: control byte"},
                    Damage{"PDHELP 1\nTOPIC 1 A\rB\n", "line 2: control byte"}));

TEST(HelpFile, EveryCutOfAGoodFileParsesOrFailsCleanly)
{
    std::string good = Fixture();
    // Runs from the empty prefix to the file less its last byte. Some cuts may still be valid
    // files, so either outcome passes, but a refusal has to carry a message.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        auto parsed = pdwin::ParseHelpFile(std::string_view(good).substr(0, cut));
        EXPECT_TRUE(parsed.file.has_value() || !parsed.error.empty()) << cut;
    }
}

class WinHelpTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept before anything changes, so that TearDown can put the same table back.
        saved = PdGetDriveTable();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dirTemplate[] = "/tmp/pd_help_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        root = dirTemplate;
        // The unnamed stream is closed at the end of the statement, so the whole file is on disk
        // before WinHelp opens it.
        std::ofstream(root / "SAMPLE.HLP") << Fixture();
        std::ofstream(root / "DAMAGED.HLP") << "PDHELP 1\nTOPIC 1 A\nsee {b|2}\n";
        // The explicit length 8 keeps the bytes after the first zero byte.
        std::ofstream(root / "BINARY.HLP") << std::string("?_\x03\x00\x00\x01\xFF\xFF", 8);
        PdDriveTable table = saved;
        // Index 2 is drive C, so "C:\\SAMPLE.HLP" resolves to SAMPLE.HLP under root.
        table.roots[2] = root.string();
        table.currentDirs[2] = "\\";
        table.currentDrive = 3;
        PdSetDriveTable(table);
        // The handler holds this, so it has to be replaced before the fixture object goes away. It
        // answers IDOK at once, so no test waits for a click.
        previous = PdSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Runs while C: still points to root and also after a test that failed with its window
        // open, so no help window is carried into the next test.
        for (const char* f : {"C:\\SAMPLE.HLP", "C:\\DAMAGED.HLP", "C:\\BINARY.HLP"})
            WinHelp(nullptr, f, HELP_QUIT, 0);
        PdSetMessageBoxHandler(previous);
        PdSetDriveTable(saved);
        std::filesystem::remove_all(root);
    }
    static QWidget* HelpWindow()
    {
        // allWidgets also lists hidden widgets, so the visibility check is what tells an open help
        // window from a closed one that still exists.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == "pdHelpWindow" && w->isVisible())
                return w;
        return nullptr;
    }
    static QString ShownText()
    {
        // Without a visible window this gives an empty string, so a startsWith check fails instead
        // of following a null pointer.
        QWidget* w = HelpWindow();
        auto* text = w ? w->findChild<QTextBrowser*>("pdHelpText") : nullptr;
        return text ? text->toPlainText() : QString();
    }
    PdDriveTable saved;
    std::filesystem::path root;
    PdMessageBoxHandler previous;
    std::vector<std::string> boxes;
};

TEST_F(WinHelpTest, ShowsTopicsFollowsLinksAndGoesBack)
{
    ASSERT_TRUE(WinHelp(nullptr, "C:\\SAMPLE.HLP", HELP_CONTEXT, 2012));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ShownText().startsWith("Icon Format"));
    // A window of the platform with the file's title as its caption holds it.
    HWND frame = GetActiveWindow();
    char caption[64] = {};
    GetWindowText(frame, caption, sizeof caption);
    // window() climbs to the top-level widget, so equal results mean the help widget sits inside
    // the active platform window.
    EXPECT_EQ(HelpWindow()->window(), PdWidgetFromHwnd(frame)->window());
    EXPECT_STREQ(caption, HelpWindow()->windowTitle().toLatin1().constData());
    auto* text = HelpWindow()->findChild<QTextBrowser*>("pdHelpText");
    // Emits the browser's signal as a click on a link would; the fragment after # is the context
    // number, here topic 1.
    emit text->anchorClicked(QUrl("#1"));
    EXPECT_TRUE(ShownText().startsWith("Contents"));
    ASSERT_TRUE(WinHelp(nullptr, "c:\\sample.hlp", HELP_CONTEXT, 2013));  // same window, names ignore case
    EXPECT_TRUE(ShownText().startsWith("Colours"));
    // The topics shown so far are 2012, 1 and 2013, so Back must return to 1, the contents. The
    // button text includes the ampersand of its keyboard mnemonic.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "pdHelpWindow")
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == "&Back")
                    b->click();
    EXPECT_TRUE(ShownText().startsWith("Contents"));
    EXPECT_TRUE(WinHelp(nullptr, "C:\\SAMPLE.HLP", HELP_HELPONHELP, 0));
    EXPECT_TRUE(ShownText().startsWith("How to Use Help"));
    EXPECT_TRUE(WinHelp(nullptr, "C:\\SAMPLE.HLP", HELP_CONTENTS, 0));
    EXPECT_TRUE(ShownText().startsWith("Contents"));
    EXPECT_TRUE(WinHelp(nullptr, "C:\\SAMPLE.HLP", HELP_QUIT, 0));
    // Lets queued events run before the check that no visible help window is left.
    QApplication::processEvents();
    EXPECT_EQ(HelpWindow(), nullptr);
}

TEST_F(WinHelpTest, DamagedMissingFilesAndTopicsFailWithAMessage)
{
    struct Case {
        const char* file;
        DWORD context;
        const char* words;
    };
    // One case for each way to fail: two files the parser refuses, a file that does not exist, and
    // a good file without the topic asked for.
    for (const Case& c : {Case{"C:\\DAMAGED.HLP", 1, "damaged (line 3: link to a missing topic 2)"},
                          Case{"C:\\BINARY.HLP", 1, "damaged (line 1"},
                          Case{"C:\\NOWHERE.HLP", 1, "Cannot open"},
                          Case{"C:\\SAMPLE.HLP", 4242, "topic 4242 does not exist"}}) {
        // Emptied for each case, so the size check below means exactly one message per failed
        // call.
        boxes.clear();
        EXPECT_FALSE(WinHelp(nullptr, c.file, HELP_CONTEXT, c.context)) << c.file;
        ASSERT_EQ(boxes.size(), 1u) << c.file;
        EXPECT_NE(boxes[0].find(c.words), std::string::npos) << boxes[0];
    }
    // Quitting succeeds even for a file that cannot be opened.
    EXPECT_TRUE(WinHelp(nullptr, "C:\\NOWHERE.HLP", HELP_QUIT, 0));
}

} // namespace
