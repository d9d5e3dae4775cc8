// FileDirBrowseDlg: picks a file or a directory by walking the DOS drives.
// Both programs use it, each with its own wording: every text comes from
// the caller's table of string ids. The chosen path is written fully
// qualified and in lower case into the caller's buffer, only on OK.
#pragma once

#include "dialogs/filebrws_ids.h"
#include "platform/owl/dialog.h"

#include <string>

// Positions in the caller's table of string ids.
enum cvBrowseText {
    cvBrowseCaptionFiles,
    cvBrowseCaptionDirs,
    cvBrowseNameFiles,
    cvBrowseNameDirs,
    cvBrowseFilesLabel,
    cvBrowseDirLabel,
    cvBrowseDirsLabel,
    cvBrowseOkButton,
    cvBrowseCancelButton,
    cvBrowseExtraText,
    cvBrowseHelpContext,
    cvBrowseTextCount
};

// The desktop's wording of the browser (the installer has its own).
inline constexpr int cvDeskBrowseIds[cvBrowseTextCount] = {775, 778, 776, 779, 777, 780, 781, 250, 251, 253, 2033};

class FileDirBrowseDlg : public TDialog {
public:
    // The longest path the dialog works with, zero excluded.
    static constexpr int maxPath = 79;

    // path: the starting point, and on OK the result (pathSize bytes, at
    // least maxPath + 1). filesMode non-zero picks a file, 0 a directory.
    // stringIds: cvBrowseTextCount ids, kept by reference.
    FileDirBrowseDlg(TWindow* parent, char* path, int pathSize, int filesMode, const int* stringIds,
                     TApplication* module = nullptr);

    void SetupWindow() override;
    BOOL CanClose() override;
    const TResponseTable& GetResponseTable() const override;

    void HandleFName(TMessage& msg);
    void HandleFList(TMessage& msg);
    void HandleDList(TMessage& msg);

    // Path helpers: the name after the last backslash (else colon, else
    // all); that name from its first dot (else the empty end); wildcards.
    static const char* GetFileName(const char* path);
    static const char* GetExtension(const char* path);
    static bool HasWildCards(const char* path);

    const std::string& GtChosenPath() const { return chosen; }
    const std::string& GtFilePattern() const { return pattern; }

private:
    bool UpdateListBoxes();
    void UpdateFileName();
    void SelectFileName();
    std::string ItemText(int id) const;
    void SetText(int id, int position);

    std::string workpath;
    int filesmode;
    const int* ids;
    char* result;
    int resultsize;
    std::string chosen;
    std::string pattern = "*.*";
};
