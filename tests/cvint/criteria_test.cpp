/*
 * Checks the parsers between the DMS's outer forms of input and its queries, with no store or
 * session needed. Profile criteria go into a fixed-width block and back, and can be turned into
 * full-text input, which parseFullText then reads into groups of terms. The other tests cover the
 * datasets a search scope names, the text of the load command and the splitting of a launch
 * command. Input that is refused gives an empty result, so the tests check a result before they
 * look into it.
 */
#include "cvint/command_text.h"
#include "cvint/criteria.h"
#include "cvint/launcher.h"

#include <gtest/gtest.h>

#include <cstring>

// The query read back as text: groups joined by AND, a group's terms by OR,
// excluded terms after NOT; each term quoted, a prefix marked by '*'.
std::string describe(const cvft::Query& q)
{
    auto term = [](const cvft::Term& t) { return "\"" + t.text + "\"" + (t.prefix ? "*" : ""); };
    std::string out;
    for (const auto& group : q.all) {
        std::string g;
        for (const auto& t : group)
            g += (g.empty() ? "" : " OR ") + term(t);
        // Brackets appear only around a group of two or more terms, so the text shows whether OR
        // joined the words or each stands in a group of its own.
        out += (out.empty() ? "" : " AND ") + (group.size() > 1 ? "(" + g + ")" : g);
    }
    // Excluded terms come after the groups, wherever they stood in the input.
    for (const auto& t : q.none)
        out += " NOT " + term(t);
    return out;
}

TEST(FullTextQuery, InputHasNoSyntaxButWordsPhrasesOrNotAndPrefixes)
{
    // OR joins only its neighbours and binds closer than the blank between words. In x" OR "y the
    // quotes enclose the text " OR ", which is therefore a phrase with its blanks kept and no
    // operator. In a""b the empty phrase vanishes but still parts the two words.
    const std::pair<const char*, const char*> cases[] = {
        {"apple", "\"apple\""},
        {"apple pie", "\"apple\" AND \"pie\""},
        {"\"apple pie\" tart", "\"apple pie\" AND \"tart\""},
        {"apple OR pear tart", "(\"apple\" OR \"pear\") AND \"tart\""},
        {"apple OR pear OR fig", "(\"apple\" OR \"pear\" OR \"fig\")"},
        {"appl*", "\"appl\"*"},
        {"apple -pear", "\"apple\" NOT \"pear\""},
        {"a\"\"b", "\"a\" AND \"b\""},
        {"NEAR(x y)", "\"NEAR(x\" AND \"y)\""},
        {"col:value", "\"col:value\""},
        {"x\" OR \"y", "\"x\" AND \" OR \" AND \"y\""},
        // Words of punctuation only are dropped, as they find nothing.
        {"gnu & license", "\"gnu\" AND \"license\""},
        {"tea -! \"...\" caf\xc3\xa9 \xe2\x82\xac", "\"tea\" AND \"caf\xc3\xa9\""},
    };
    for (const auto& [in, out] : cases) {
        const auto got = cvcrit::parseFullText(in);
        // Stops the test here, as reading through an empty result below would be undefined.
        ASSERT_TRUE(got) << in;
        EXPECT_EQ(describe(*got), out) << in;
    }
    // Besides the unclosed quote, these leave no term to look for: blanks, a lone operator,
    // punctuation, or exclusions with nothing to exclude from.
    for (const char* bad : {"", "   ", "-only", "\"unclosed", "OR", "***", "\"\"", "&", "- & \"--\""})
        EXPECT_FALSE(cvcrit::parseFullText(bad)) << bad;
}

TEST(ProfileCriteria, BlockRoundTripAndMalformedFields)
{
    cvstore::ProfileQuery q;
    q.numberFrom = 10;
    q.numberTo = 200;
    q.namePattern = "Report*";
    q.createdFrom = "2026-01-31";
    q.keywords = "tax";
    q.comment = "urgent";
    q.onlyCheckedOut = true;
    cvcrit::QbeBlock block;
    cvcrit::CommentBlock comment;
    // The comment criterion travels in a block of its own, so both blocks are needed to get the
    // query back.
    cvcrit::encodeQbe(q, block, comment);
    const auto back = cvcrit::decodeQbe(block, comment);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numberFrom, 10);
    EXPECT_EQ(back->numberTo, 200);
    EXPECT_EQ(back->namePattern, "Report*");
    EXPECT_EQ(back->createdFrom, "2026-01-31");
    EXPECT_EQ(back->comment, "urgent");
    EXPECT_TRUE(back->onlyCheckedOut);

    // A field without its terminator is read only to its width.
    cvcrit::QbeBlock full = block;
    std::memset(full.data() + cvqbe::Name, 'n', cvqbe::NameSize);
    ASSERT_TRUE(cvcrit::decodeQbe(full, comment));
    EXPECT_EQ(cvcrit::decodeQbe(full, comment)->namePattern.size(), static_cast<std::size_t>(cvqbe::NameSize));

    // Each change is made to a fresh copy of the good block, so a refusal comes from that one
    // field and not from an earlier change.
    auto broken = [&](auto change) {
        cvcrit::QbeBlock b = block;
        change(b.data());
        return !cvcrit::decodeQbe(b, comment);
    };
    // Dates are written year first, as in createdFrom above; the same length in day-first order is
    // refused.
    EXPECT_TRUE(broken([](char* b) { std::strcpy(b + cvqbe::ChangedTo, "31.12.2026"); }));
    EXPECT_TRUE(broken([](char* b) { b[cvqbe::Flags] = 3; }));
    EXPECT_TRUE(broken([](char* b) { b[cvqbe::NumFrom + 3] = static_cast<char>(0x80); }));  // negative
    // The low byte comes first: 200 is stored as C8 00, and writing 01 00 over it makes the upper
    // bound 1, below the lower bound 10.
    EXPECT_TRUE(broken([](char* b) { b[cvqbe::NumTo] = 1, b[cvqbe::NumTo + 1] = 0; }));      // to < from
    cvcrit::QbeBlock zero{};
    cvcrit::CommentBlock noComment{};
    EXPECT_TRUE(cvcrit::decodeQbe(zero, noComment));  // all zero: no conditions
    // A block without conditions is valid as a profile query but has no words, so there is no
    // full-text query to make from it.
    EXPECT_FALSE(cvcrit::qbeToFullText(*cvcrit::decodeQbe(zero, noComment)));
}

TEST(ProfileCriteria, FullTextKeepsEveryCriteriaWordATerm)
{
    cvstore::ProfileQuery q;
    q.namePattern = "Salt OR";
    q.keywords = "pepper";
    const auto text = cvcrit::qbeToFullText(q);
    ASSERT_TRUE(text);
    // Unquoted, the text would read as Salt OR pepper and find documents with either word. The
    // quotes make OR a word to be found like the others.
    EXPECT_EQ(*text, "Salt \"OR\" pepper");
    EXPECT_EQ(describe(*cvcrit::parseFullText(*text)), "\"Salt\" AND \"OR\" AND \"pepper\"");
    q = {};
    q.keywords = "OR";
    ASSERT_TRUE(cvcrit::qbeToFullText(q));
    // A bare OR is refused by the parser, so this passes only because the word was quoted.
    EXPECT_TRUE(cvcrit::parseFullText(*cvcrit::qbeToFullText(q)));
    // Signs outside ASCII that are no letters are no words either.
    q = {};
    q.namePattern = "\xB7";
    EXPECT_FALSE(cvcrit::qbeToFullText(q));
    q.keywords = "caf\xC3\xA9";
    // The name pattern is still set but yields no word, and no blank is left in its place before
    // the keyword.
    EXPECT_EQ(cvcrit::qbeToFullText(q), "caf\xC3\xA9") << "the sign is left out, the word kept";
}

TEST(SearchScope, DatasetsCovered)
{
    cvscope_t s{};
    // A scope of zeros covers the current dataset. For "***" the list is empty, which is an answer
    // and not the refusal that an empty result stands for.
    EXPECT_EQ(*cvcrit::scopeDatasets(s, "MAIN"), std::vector<std::string>{"MAIN"});
    EXPECT_TRUE(cvcrit::scopeDatasets(s, "***")->empty());
    s.mode = CV_SCOPE_LISTED;
    EXPECT_FALSE(cvcrit::scopeDatasets(s, "MAIN"));  // listed, but none listed
    std::memcpy(s.datasets[0], "ABCDEFGH", 8);      // exactly 8: no terminator needed
    std::memcpy(s.datasets[3], "X'--", 4);          // not a dataset name
    // One bad name refuses the whole scope, although slot 0 is good. The zero slots 1 and 2
    // between them are simply skipped, as the last check shows.
    EXPECT_FALSE(cvcrit::scopeDatasets(s, "MAIN"));
    std::memset(s.datasets[3], 0, 8);
    EXPECT_EQ(*cvcrit::scopeDatasets(s, "MAIN"), std::vector<std::string>{"ABCDEFGH"});
}

TEST(CommandText, SyntaxAndLimits)
{
    // No command text at all is accepted and gives the default store, marked as such by
    // defaultStore.
    const auto d = cvcmd::parse(nullptr);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->defaultStore);
    EXPECT_EQ(d->store, "C:\\CORVANE");
    // Keys are read in either case, quotes let a value hold blanks, and more than one blank may
    // part the settings.
    const auto c = cvcmd::parse("STORE=\"D:\\My Store\" dataset=MAIN  work=/tmp/w");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->defaultStore);
    EXPECT_EQ(c->store, "D:\\My Store");
    EXPECT_EQ(c->dataset, "MAIN");
    EXPECT_EQ(c->work, "/tmp/w");
    // Refused are a key without '=', an empty value, an unclosed quote and a key that is not
    // known.
    for (const char* bad : {"store", "store=", "store=\"x", "shell=/bin/sh", "a b=c"})
        EXPECT_FALSE(cvcmd::parse(bad)) << bad;
    EXPECT_FALSE(cvcmd::parse(std::string(256, 'x').c_str()));
}

TEST(Launcher, CommandLinesSplitWithoutAShell)
{
    // Quotes may begin and end inside a word: a"b c"d is one argument, ab cd.
    EXPECT_EQ(*cvlaunch::splitCommand("editor -n \"two words\" a\"b c\"d"),
              (std::vector<std::string>{"editor", "-n", "two words", "ab cd"}));
    // Single quotes and the semicolon are ordinary characters here, so the text is split at the
    // blank between them.
    EXPECT_EQ(*cvlaunch::splitCommand("sh -c 'x; y'"), (std::vector<std::string>{"sh", "-c", "'x;", "y'"}));
    EXPECT_FALSE(cvlaunch::splitCommand("   "));
    EXPECT_FALSE(cvlaunch::splitCommand("\"unclosed"));
}
