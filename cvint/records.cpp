/*
 * Turns users, applications, groups and datasets into fixed-size byte records, with each field at
 * a set offset in a zero-filled buffer. The functions share no state. Descriptions, full names and
 * group names go through toAnsi first, while codes, logins and dataset names reach setField as
 * they stand.
 */
#include "cvint/records.h"

#include "cvint/ansi_text.h"
#include "cvint/criteria.h"

namespace cvrec {

using cvansi::toAnsi;
using cvcrit::setField;

std::vector<char> userRecord(const cvstore::User& u)
{
    using namespace cvrec_user;
    std::vector<char> r(Size, 0);
    setField(r.data(), Code, CV_USERCODE_MAXLEN + 1, u.code);
    setField(r.data(), FullName, FullNameSize, toAnsi(u.fullName));
    setField(r.data(), Access, AccessSize, u.group);
    // The mark fills two bytes, and a user who is no manager gets blanks there, not the buffer's
    // zeros.
    r[Manager] = u.manager ? ManagerMark[0] : ' ';
    r[Manager + 1] = u.manager ? ManagerMark[1] : ' ';
    setField(r.data(), Login, LoginSize, u.login);
    setField(r.data(), Dataset, CV_DATASET_SIZE, u.dataset);
    return r;
}

std::vector<char> applicationRecord(const cvstore::Application& a)
{
    using namespace cvrec_app;
    std::vector<char> r(Size, 0);
    setField(r.data(), Code, CV_APPCODE_MAXLEN + 1, a.code);
    setField(r.data(), Description, DescriptionSize, toAnsi(a.description));
    setField(r.data(), Command, CommandSize, a.command);
    setField(r.data(), Extension, ExtensionSize, a.extension);
    // Exactly two bytes, padded with blanks and cut after the second: "A" gives "A ", an empty
    // class two blanks.
    r[Class] = a.appClass.size() > 0 ? a.appClass[0] : ' ';
    r[Class + 1] = a.appClass.size() > 1 ? a.appClass[1] : ' ';
    return r;
}

std::vector<char> groupRecord(const cvstore::Group& g)
{
    using namespace cvrec_group;
    std::vector<char> r(Size, 0);
    setField(r.data(), Code, CodeSize, g.code);
    setField(r.data(), Name, NameSize, toAnsi(g.name));
    return r;
}

std::vector<char> datasetRecord(const cvstore::Dataset& d)
{
    using namespace cvrec_dataset;
    std::vector<char> r(Size, 0);
    auto put32 = [&](int offset, std::uint64_t value) {
        // Larger values are held at UINT32_MAX instead of wrapping; a negative one turns huge in
        // the caller's cast and ends there too.
        const auto v = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
        // Low byte first whatever the host's byte order: 300 is stored as 2c 01 00 00.
        for (int i = 0; i < 4; ++i)
            r[offset + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put32(Number, static_cast<std::uint64_t>(d.id));
    setField(r.data(), Name, CV_DATASET_SIZE, d.name);
    setField(r.data(), Description, DescriptionSize, toAnsi(d.description));
    put32(Count, static_cast<std::uint64_t>(d.count));
    return r;
}

}  // namespace cvrec
