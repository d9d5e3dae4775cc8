// The documents of the demonstration desktop: letters, reports, minutes and
// invoices as text files, and a few PDF files, each with a realistic body.
#pragma once

#include <string>
#include <vector>

enum class DemoKind { Letter, Report, Minutes, Invoice, Pdf };

struct DemoDocument {
    std::string fileName, title, keywords, body;
    DemoKind kind = DemoKind::Letter;
    bool pdf = false;
    bool archived = false;
};

std::vector<DemoDocument> DemoDocuments();

// A later version of a document's text.
DemoDocument DemoRevision(const std::string& title, int version);

// Writes the document's file: the text as it stands, or a PDF of it made
// with Qt's PDF writer (a QGuiApplication must exist). False on failure.
bool WriteDemoFile(const DemoDocument& doc, const std::string& hostPath);
