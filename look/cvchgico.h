// cvChangeIcon: the dialog in which the user picks an object's picture: a
// directory, a file in it that holds icons or is a BMP file, and one icon
// of that file. It edits a cvBitmap in place: on OK the bitmap gets the
// chosen path and icon number. The process's current drive and directory
// are back as they were once the dialog is gone.
#pragma once

#include "core/cvtext.h"
#include "look/cvbitmap.h"
#include "look/lookdlg_ids.h"
#include "platform/owl/dialog.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs the dialog on bitmap: 1 when the user confirmed a new picture with
// OK (the bitmap then holds it), 0 otherwise.
int cvRunChangeIcon(TWindow* parent, cvBitmap& bitmap);

class cvChangeIcon : public TDialog {
public:
    // The longest picture path the dialog stores: what a file record of
    // the platform can name.
    static constexpr int maxPicturePath = 127;

    cvChangeIcon(TWindow* parent, cvBitmap& bitmap, TApplication* module = nullptr);
    ~cvChangeIcon() override;

    void SetupWindow() override;
    // Scans a directory into the file list (both lists emptied first).
    void cvFillFileList(const char* path);
    // The icon list for file entry fileIndex, with iconNumber selected.
    void cvFillIconList(int fileIndex, int iconNumber);
    // Makes a directory current and shows it: 0, or -1 when it cannot be.
    int cvChDir(const char* path);
    // Directory (drive and directories, ending in a backslash) and name.
    static void cvSplitPath(const char* path, std::string& directory, std::string& name);

    void cvFileListNotification(TMessage& msg);
    void cvBrowseButton(TMessage& msg);
    void HelpButton(TMessage& msg);
    void Ok(TMessage& msg) override;
    void WMMeasureItem(TMessage& msg);
    void WMDrawItem(TMessage& msg);
    const TResponseTable& GetResponseTable() const override;

    // The number of icons a file holds; -1 when it is no kind of file that
    // holds icons or cannot be read.
    static int IconCountOf(const char* path);
    // Whether icon iconNumber of the file, or the file as a BMP picture,
    // can be shown.
    static bool HoldsPicture(const char* path, int iconNumber);

    const std::vector<std::string>& GtFileNames() const { return names; }

private:
    std::string PathOf(int fileIndex) const;
    void DrawEntry(const DRAWITEMSTRUCT& item);

    cvText directory;
    cvText filename;
    cvBitmap scratch{nullptr, 0};
    cvBitmap& edited;
    std::int16_t iconnumber = 0;
    std::vector<std::string> names;
    int startdrive = 0;
    std::string startdir;
};
