// The DMS's own texts, read from its string file corvane.ctx (an index of
// 32-bit offsets for ids 0 to the highest, then per text a 16-bit length and
// its bytes, all little-endian).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace cvtext {

// Ids of the DMS's texts (the codes 3630, 3692, 3693 are read by the desktop).
enum Id : int {
    AllDatasets = 3700, DatasetTitle, ChangeDatasetTitle, SearchScopeTitle, SearchScopeHint,
    Ok = 3710, Cancel, Retrieve, Select, Close, Yes, No, SearchButton,
    OneDocument = 3720, ManyDocuments, SearchResultsTitle, LastResultsTitle, WorklistTitle,
    LabelDataset = 3730, LabelNumber, LabelName, LabelApplication, LabelAuthor, LabelTypist, LabelKeywords,
    LabelCreated, LabelChanged, LabelCheckedOutBy, LabelVersions, LabelFile, LabelDocumentNumber,
    CommentTitle = 3750, AddInfoTitle, PreviewTitle, ChangeProfileTitle, DeleteProfileTitle, DeleteQuestion,
    AddProfileTitle, ProfileTitle, GotoTitle, VersionsTitle, DocumentTitle, NoTextToShow, ChooseFile,
    ApplicationTitle, CannotStart, NoApplication, ChangedMeanwhile,
    ProfileSearchTitle = 3770, LabelNumberFrom, LabelNumberTo, LabelNamePattern, LabelCreatedFrom, LabelCreatedTo,
    LabelChangedFrom, LabelChangedTo, LabelAddInfo, LabelComment, CriteriaHint,
    FullTextTitle = 3785, FullTextHint, LabelSearchFor,
};

// The texts of a string file's bytes; nullopt when the bytes are not one
// (an offset or a length that runs past the end, an index that overlaps the texts).
std::optional<std::map<int, std::string>> parseStringFile(const std::string& bytes);

// Loads the texts from path; false when it cannot be read or parsed.
bool load(const std::string& path);

// The text of id, "%1", "%2", ... replaced by the arguments; the id as
// "#id" when the file lacks it.
std::string text(Id id, const std::string& a1 = {}, const std::string& a2 = {}, const std::string& a3 = {});

}  // namespace cvtext
