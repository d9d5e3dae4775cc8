// Texts by number from string files, and message boxes whose caption and
// text are string ids.
//
// A string file is an index of 32-bit little-endian offsets, one per id from
// 0 (the entry of id n at 4 * n, no header), and at each offset a 16-bit
// length L followed by L bytes of text (no terminator; a line break is one
// 0x0A byte). Usable ids run from 0 to 8191. An id whose index entry or text
// lies beyond the end of the file has no text.
//
// There is one fetched text for the whole process, whichever file it came
// from: it stays valid until the next fetch, cvReleaseString, or the
// destruction of any cvStrings or cvMessage. Copy a text to keep it.
#pragma once

#include "platform/owl/validobject.h"
#include "platform/win/files.h"
#include "platform/win/windef.h"

#include <string>

class cvStrings : public virtual ValidObject {
public:
    static constexpr int highestUsableId = 8191;

    cvStrings() = default;
    cvStrings(const cvStrings&) = default;
    cvStrings& operator=(const cvStrings&) = default;
    // Releases the current text.
    ~cvStrings() override;

    // Registers the desktop's file, the DMS's file, or both (null leaves that
    // source as it is); the files are not opened. A name that cannot be
    // parsed shows the open-error box and leaves that source unchanged.
    // 0, or -1 when a registration failed.
    int cvInitStrings(const char* deskFile, const char* dmsFile);
    // The text with that id from the desktop's file, or null.
    char* cvGetString(int id);
    // A copy of the text with that id from the desktop's file, empty when
    // there is none; the current text is released.
    std::string cvGetStringCopy(int id);
    // The text with that id from the DMS's file, or null.
    char* cvGetCorvaneString(int id);
    // Frees the current text, if any.
    void cvReleaseString();

    // Forgets both registrations and the current text (for a fresh start
    // inside one process, as in tests).
    static void PdResetStrings();

protected:
    // The look-up behind the two getters: null when the source is not
    // registered, the file cannot be opened (open-error box), the id or its
    // text lies outside the file, or memory runs out (memory box).
    char* GetString(int id, OFSTRUCT& source);
    // Registers one file into source; 0 or -1.
    int OpenStringFile(const char* name, OFSTRUCT& source);

    static OFSTRUCT dtOpenBuff;
    static OFSTRUCT cvOpenBuff;
    static HGLOBAL currenttext;
};

class cvMessage : public cvStrings {
public:
    // Caption and text from the desktop's file (a missing one counts as
    // empty); returns the button that closed the box, or 2 (Cancel) without
    // a box when the text is empty.
    int cvShowMessage(int captionId, int textId, unsigned style);
    // Shows the texts, the text laid out by cvLayoutMessageText, with no
    // owner window; returns the button, or 2 when the text is empty.
    int cvShowMessage(const char* caption, const char* text, unsigned style);
};

// The line-break rule of message texts: a single line break becomes a blank,
// two in a row (a paragraph break) stay. Three in a row become two and a blank.
std::string cvLayoutMessageText(const char* text);
