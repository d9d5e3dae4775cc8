// Where a print goes and the printing itself, through Qt's print support.
//
// The default printer is the system's default (CUPS); a named device is the
// printer of that name. A device whose name ends in ".pdf", and any print
// when the system has no printer, goes to a PDF file in the user's print
// folder: $PAPERDESK_PRINT_DIR, else ~/PDF, made when missing. Its name is
// the device's file name, or the document's name with ".pdf" for the
// default printer; a number is added rather than replacing an older file.
#pragma once

#include "viewer/document.h"

#include <QString>

namespace viewer {

struct Destination {
    bool defaultPrinter = true;
    QString device;   // the named device when not the default
};

// Prints every page; false when the printer or file could not be used.
// `title` names the job and, for the default printer's PDF file, the file.
bool Print(Document& document, const Destination& where, const QString& title);

} // namespace viewer
