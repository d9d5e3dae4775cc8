// The DMS tables as the fixed records that CVGETRECORD hands out.
#pragma once

#include "cvint/document_store.h"

#include <vector>

namespace cvrec {

// The codes that mark a system manager and the two application classes, as
// in corvane.ctx (3630, 3692, 3693).
inline constexpr char ManagerMark[] = "SM";
inline constexpr char OrdinaryClass[] = "DA";
inline constexpr char MarkListClass[] = "ML";

std::vector<char> userRecord(const cvstore::User& user);
std::vector<char> applicationRecord(const cvstore::Application& app);
std::vector<char> groupRecord(const cvstore::Group& group);
std::vector<char> datasetRecord(const cvstore::Dataset& dataset);

}  // namespace cvrec
