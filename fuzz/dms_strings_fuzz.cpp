// The DMS's string file lives beside the store and may be damaged or
// replaced: parsing must stay in bounds and every text it yields must lie
// inside the file.
#include "cvint/dms_strings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchFile()
{
    char pattern[] = "/tmp/pd-dmsstrings-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        std::abort();
    close(fd);
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static const std::string path = ScratchFile();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const auto texts = cvtext::parseStringFile(bytes))
        for (const auto& [id, text] : *texts)
            if (id < 0 || text.size() + 2 > bytes.size())
                std::abort();

    // The way the DMS uses it: load the file, then format its texts.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (cvtext::load(path))
        for (int id : {cvtext::AllDatasets, cvtext::OneDocument, cvtext::ManyDocuments, cvtext::CannotStart})
            (void)cvtext::text(static_cast<cvtext::Id>(id), "%1%2", "x", "%3");
    return 0;
}
