// The id header: a C/C++ header (and resource-script include) that defines
// each named string id of a source as its number, in id order.
#pragma once

#include <map>
#include <string>

namespace strc {

// The header's text. guard: the include guard's macro; source: the source's
// file name, for the header's first comment.
std::string BuildIdHeader(const std::map<std::string, int>& names, const std::string& guard,
                          const std::string& source);

// The include guard for a header file name: "cvdsktop_ids.h" gives
// "PAPERDESK_CVDSKTOP_IDS_H".
std::string GuardFor(const std::string& fileName);

} // namespace strc
