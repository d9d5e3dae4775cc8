// Libraries loaded by DOS name: found without regard to case, counted per
// load, their class registered while loaded, and the failure codes.
#include "tests/print/print_fixture.h"

#include <filesystem>

namespace {

TEST_F(PrintDesk, LibrariesLoadByDosNameAndCountTheirUses)
{
    drives.writeFile("LIBS/x", "");
    std::filesystem::copy_file(PD_BIN_DIR "/SC59VW.DLL", drives.hostPath("LIBS/sc59vw.dll"));
    drives.writeFile("LIBS/BROKEN.DLL", "not a shared object");
    WNDCLASS wc;
    ASSERT_FALSE(GetClassInfo(nullptr, "SCCVIEWER59", &wc));

    HINSTANCE lib = LoadLibrary("c:\\libs\\SC59VW");
    ASSERT_GE(reinterpret_cast<std::uintptr_t>(lib), HINSTANCE_ERROR);
    EXPECT_EQ(LoadLibrary("C:\\LIBS\\SC59VW.DLL"), lib);
    EXPECT_TRUE(GetClassInfo(nullptr, "SCCVIEWER59", &wc));
    EXPECT_NE(GetProcAddress(lib, "LibMain"), nullptr);
    EXPECT_EQ(GetProcAddress(lib, "NoSuchFunction"), nullptr);
    FreeLibrary(lib);
    EXPECT_TRUE(GetClassInfo(nullptr, "SCCVIEWER59", &wc)) << "still used once";
    FreeLibrary(lib);
    EXPECT_FALSE(GetClassInfo(nullptr, "SCCVIEWER59", &wc));
    EXPECT_EQ(GetProcAddress(lib, "LibMain"), nullptr);

    // A bare name is found in the current directory.
    ASSERT_EQ(_chdir("C:\\LIBS"), 0);
    lib = LoadLibrary("SC59VW.DLL");
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(lib), HINSTANCE_ERROR);
    FreeLibrary(lib);

    struct Case {
        const char* name;
        std::uintptr_t code;
    } cases[] = {{"C:\\LIBS\\NONE.DLL", 2}, {"C:\\NODIR\\SC59VW.DLL", 3}, {"C:\\LIBS\\BROKEN.DLL", 11},
                 {"C:\\LIBS", 2}, {"", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(LoadLibrary(c.name)), c.code) << c.name;
}

} // namespace
