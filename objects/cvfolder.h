// cvFolderIcon: the desktop object that holds other objects. It is an icon in
// its parent folder and the model behind a folder window: it owns its
// contents with each object's position, remembers the window's geometry,
// scroll position and open state between sessions, and carries the grid
// pitch and background colour the window uses.
//
// Every folder has a 32-bit folder number (1 = the main folder) that names
// its contents file and keys the table of known folders (openfldrs), which
// tells per folder the window showing it and the folder containing it.
//
// Folder body (little-endian, after the common part; not written for an
// alias): folder number int32 (-1: give a new number when read), space x,
// space y int16, colour uint32, last open position x, y and size cx, cy
// int16; from file version 110 on scroll x, scroll y int32, open status
// int16, alias flag int16 and, when the flag is 1, the alias name as a
// stored cvText. Version 100 files have one more word before the number.
//
// Contents list: count int16, then per entry x, y, type int16 (-1 = alias
// entry: the common part only) and the object's record.
#pragma once

#include "objects/cvcomico.h"
#include "objects/fldrdtls.h"
#include "platform/owl/containers.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <memory>

class AliasStartArray;
class TWindow;

inline constexpr classType cvOpenFolderDtlClass = firstUserClass + 24;
inline constexpr classType cvOpenFolderArrayClass = firstUserClass + 25;

// The main folder's number.
inline constexpr std::int32_t cvMainFolderNumber = 1;
// Open status bits.
inline constexpr int cvFolderOpen = 0x0001;
inline constexpr int cvFolderMaximized = 0x0002;
// Folder colour meaning "the system window colour".
inline constexpr COLORREF cvDefaultFolderColor = 0x02000000;

// One known folder: its number (the key), the window showing it (or none)
// and the number of the folder containing it (0 = not known).
class cvOpenFolderDtl : public Sortable {
public:
    cvOpenFolderDtl(std::int32_t folderNumber, HWND window, std::int32_t parentNumber);

    classType isA() const override { return cvOpenFolderDtlClass; }
    const char* nameOf() const override { return "cvOpenFolderDtl"; }
    hashValueType hashValue() const override { return static_cast<hashValueType>(foldernum); }
    // Equal and ordered by the folder number alone.
    int isEqual(const Object& other) const override;
    int isLessThan(const Object& other) const override;

    std::int32_t foldernum;
    HWND window;
    std::int32_t parentnum;
};

class cvOpenFolderArray : public SortedArray {
public:
    explicit cvOpenFolderArray(int capacity = 10, int delta = 1);

    classType isA() const override { return cvOpenFolderArrayClass; }
    const char* nameOf() const override { return "cvOpenFolderArray"; }

    // The entry at index (from 0), or null.
    cvOpenFolderDtl* GtEntry(int index) const { return static_cast<cvOpenFolderDtl*>(at(index)); }
    // The entry of a folder number, or null.
    cvOpenFolderDtl* FindEntry(std::int32_t folderNumber) const;
};

class cvFolderIcon : public cvCommonIcon {
public:
    // A new folder with the folder kind's default look, no contents, scroll
    // position 0, open status 0 and no alias names. The window geometry
    // follows the parent window (or the screen when there is none).
    cvFolderIcon(TWindow* parent, std::int32_t id, const char* imageName, const char* title,
                 std::int32_t folderNumber, POINT space, COLORREF colour,
                 const char* const* animationNames = nullptr, int animationCount = 0);
    // A copy of source. move non-zero: the copy takes over source's number,
    // alias names and contents (source keeps no contents) and the window
    // showing that number is told (DM_SETNEWFOLDERPTR). move 0: a new number
    // and copies of every contained object, placed automatically.
    cvFolderIcon(std::int32_t id, cvFolderIcon& source, int move);
    // A copy of source (never a move).
    cvFolderIcon(std::int32_t id, const cvFolderIcon& source);
    // Reads the common part and the folder body (file version from
    // cvDiskIO). A folder that shows an alias list is entered in aliasStart
    // when one is given.
    cvFolderIcon(std::int32_t id, HFILE file, AliasStartArray* aliasStart = nullptr);
    // The same with the file version given.
    cvFolderIcon(std::int32_t id, HFILE file, AliasStartArray* aliasStart, int fileVersion);
    // The alias form (search objects' alias copies): common part from
    // aliasObject bound to the alias list, geometry from source, a new number.
    cvFolderIcon(std::int32_t id, const cvFolderIcon& source, const cvCommonIcon& aliasObject,
                 const char* aliasListName, int aliasId);

    // ---- virtual operations, in order of responsibility ----

    // A folder owns what it contains: deletes every contained object, to any
    // depth (FlushFolderDetail), then the alias names.
    ~cvFolderIcon() override;
    // 1: objects can be dropped on a folder, and a drop moves them.
    int GtDoesReceive() override;
    int GtDoesConsume() override;
    // A folder is opened by the windows: nothing.
    void OpenIcon() override;
    void IconInformation() override;
    int IconProperties() override;
    // The folder properties dialog over the parent window: 0 after OK, -1
    // otherwise or without a parent window.
    virtual int IconProperties(int page);
    // Places object automatically at the first free place from (2, 2);
    // returns the place.
    virtual POINT AddFolderDetail(cvCommonIcon* object);
    // Places object at (x, y); returns (x, y).
    virtual POINT AddFolderDetail(int x, int y, cvCommonIcon* object);
    // Removes the first entry of that very object; del non-zero also deletes
    // the object.
    virtual void DelFolderDetail(cvCommonIcon* object, int del);
    // Deletes every contained object (sub-folders emptied first, to any depth)
    // and empties the contents.
    virtual void FlushFolderDetail();
    // Writes the folder's record: 0 or the first failure.
    int cvSave(HFILE file, int mode) override;
    // Reads the folder body: 0, or -1 at the first short or bad field.
    virtual int cvRead(HFILE file);
    // The same with the file version given.
    int cvRead(HFILE file, int fileVersion);
    // Lays every shown object out in rows, in contents order.
    virtual void ArrangeDetails(int width);
    // Snaps every shown object to the nearest grid point.
    virtual void StraightenDetails();
    // Moves point to the first place where an object of size touches none of
    // the first count entries. right: the row width (-1: the window's), 0 =
    // fill anti-diagonals from point.
    virtual void FindAvailablePlace(POINT& point, POINT size, int count, int right);

    // ---- accessors ----

    std::int32_t GtFolderNum() const { return foldernum; }
    POINT GtFolderSpace() const { return space; }
    // Each coordinate at least 1.
    void StFolderSpace(POINT value);
    COLORREF GtFolderColor() const { return foldercolor; }
    void StFolderColor(COLORREF colour) { foldercolor = colour; }
    POINT GtLastOpenPos() const { return lastopenpos; }
    void StLastOpenPos(POINT pos) { lastopenpos = pos; }
    POINT GtLastOpenSize() const { return lastopensize; }
    void StLastOpenSize(POINT size) { lastopensize = size; }
    std::int32_t GtScrollXPos() const { return scrollx; }
    void StScrollXPos(std::int32_t x) { scrollx = x; }
    std::int32_t GtScrollYPos() const { return scrolly; }
    void StScrollYPos(std::int32_t y) { scrolly = y; }
    int cvGetOpenStatus() const { return openstatus; }
    void cvSetOpenStatus(int status) { openstatus = static_cast<std::int16_t>(status); }
    // The alias name, or null.
    const char* GtAliasName() const;
    // Null or empty removes the alias name; the loaded alias name stays.
    void StAliasName(const char* name);
    // The alias name as it was when the folder was read or moved, or null.
    const char* GtLoadedAliasName() const;
    int GtNumFldrDtls() const;
    // The object of entry index, or null.
    cvCommonIcon* GtDetailIcon(int index) const;
    // The detail record of entry index, or null.
    cvFolderDetails* GtFolderDetail(int index) const;
    // A new iterator over the contents, owned by the caller (null when the
    // folder has no contents array).
    std::unique_ptr<ContainerIterator> GtInitIterator() const;
    // Entries not removed from view.
    int GtNumActiveDtls() const;

    // ---- contents ----

    // Puts entries whose positions were changed in place back in (y, x)
    // order.
    void ReSortDetails();
    // The id (GtDetailId) of the object an arrow key moves to from the object
    // with currentId (0: none has the focus), or 0. direction: CM_KEYUP to
    // CM_KEYSHIFTRIGHT.
    std::int32_t NearestActiveIcon(UINT direction, std::int32_t currentId) const;

    // ---- persistence ----

    // Saves this folder's contents list and, depth first, those of its
    // sub-folders. file 0: each folder into its own ".TMP" contents file.
    int cvSaveDetails(HFILE file, int mode);
    // Writes this folder's contents list.
    int cvSaveIconDetails(HFILE file, int mode);
    // Reads this folder's contents and, depth first, those of its
    // sub-folders. file 0: each folder from its own ".FLD" contents file.
    // A folder number met twice (a cycle or a duplicate) fails with -1.
    int cvReadDetails(AliasStartArray* aliasStart, HFILE file);
    // Reads one contents list into this folder. count: the number of entries
    // read (alias entries whose source is gone are not counted).
    int cvReadIconDetails(HFILE file, int& count, AliasStartArray* aliasStart);
    // The same with the file version given.
    int cvReadIconDetails(HFILE file, int& count, AliasStartArray* aliasStart, int fileVersion);

    // ---- windows ----

    // For every sub-folder marked open, depth first, asks mainWindow to open
    // it (DM_CREATEAFOLDER).
    void cvOpenDetails(HWND mainWindow);
    // The window to switch to from this folder's with the keyboard, or none.
    HWND FindNextWindow(int forward) const;

    // ---- alias lists (with the alias lists, alias/) ----

    // Removes and deletes the alias objects of that list (letter case
    // ignored).
    void cvRemoveAliasIcons(const char* listName);
    // Adds the objects of that list as alias objects: sent to window with
    // DM_ADDWINDOWDTL (shown when flag is non-zero), or placed here when
    // window is none.
    void cvAddAliasIcons(const char* listName, HWND window, int flag);
    // The object an alias entry of a contents list stands for, or null.
    static cvCommonIcon* ReadAliasIcon(cvCommonIcon& aliasRecord, AliasStartArray* aliasStart);

    // ---- class-wide ----

    static std::int32_t GtNextDtlId() { return nextdetlid++; }
    // A number for a new folder: the counter's, which passes every number
    // read. Once the counter is at the largest number, the lowest number
    // from 2 that no known folder has, entered as known.
    static std::int32_t GtNextFolderNum();
    static void StNextDtlId(std::int32_t n) { nextdetlid = n; }
    static void StNextFolderNum(std::int32_t n) { cvNextFolderNumber = n; }
    static int GtNumberOfFolders() { return openfldrs.getItemsInContainer(); }
    // Entry index of openfldrs, or null.
    static cvOpenFolderDtl* GtOpenFolderDtl(int index) { return openfldrs.GtEntry(index); }
    // Sets the window of a folder number (and its parent when parentNumber is
    // not 0), entering the number when it is new.
    static void OpenFolderAs(std::int32_t folderNumber, HWND window, std::int32_t parentNumber);
    static HWND AlreadyOpenAs(std::int32_t folderNumber);
    static std::int32_t FolderOnParentNumber(std::int32_t folderNumber);
    static HWND FolderOnParentWindow(std::int32_t folderNumber);
    // Back to a program that has just started: no known folders, counters 2
    // and 7 (for a fresh start inside one process, as in tests).
    static void PdResetFolders();

    static cvOpenFolderArray openfldrs;
    static std::int32_t nextdetlid;
    static std::int32_t cvNextFolderNumber;

protected:
    // The folder's contents array (null after a move took it).
    cvFoldDetlArray* GtContents() const { return contents.get(); }

private:
    // The one way contents leave a folder without being deleted: a move
    // gives them to the folder that takes this one's place, and this folder
    // is left with none.
    std::unique_ptr<cvFoldDetlArray> HandOverContents() { return std::move(contents); }
    // Copies every object of source into this folder (a copy, not a move).
    void CopyContentsOf(const cvFolderIcon& source);
    // Reads one entry of a contents list and places its object: 0, 1 when
    // the entry was an alias entry whose source is gone, -1 on failure.
    int ReadOneEntry(HFILE file, AliasStartArray* aliasStart, int fileVersion);
    void PlaceReadObject(cvCommonIcon* object, int x, int y);
    // Reads this folder's own contents list (from its own file when file is 0).
    int ReadOwnContents(AliasStartArray* aliasStart, HFILE file);
    // Writes this folder's own contents list (into its own file when file is 0).
    int SaveOwnContents(HFILE file, int mode);
    // The open status a save writes.
    int OpenStatusToSave() const;

    std::int32_t foldernum = 0;
    POINT space{1, 1};
    COLORREF foldercolor = cvDefaultFolderColor;
    POINT lastopenpos{0, 0};
    POINT lastopensize{0, 0};
    std::unique_ptr<cvFoldDetlArray> contents;
    std::int32_t scrollx = 0;
    std::int32_t scrolly = 0;
    std::int16_t openstatus = 0;
    std::unique_ptr<cvText> aliasname;
    std::unique_ptr<cvText> loadedaliasname;
};
