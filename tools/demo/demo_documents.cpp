/*
 * Builds the demo's documents from fixed tables and writes them to disk. DemoDocuments fills one
 * record per document, kind by kind, and takes the body from the text helper of that kind, or from
 * a table for the PDFs. The helpers use nothing but their arguments and constant tables, so two
 * runs give the same texts. DemoRevision makes a later text for a given title, and WriteDemoFile
 * turns a record into a text file or a PDF, as its pdf flag says.
 */
#include "tools/demo/demo_documents.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <array>
#include <fstream>

namespace {

struct Person {
    const char* name;
    const char* town;
};

constexpr std::array<Person, 8> people{{{"Ms Ada Fenwick", "Harwick"},
                                        {"Mr Tobias Lund", "Eastmere"},
                                        {"Dr Clara Moreau", "Saltby"},
                                        {"Mr Jonas Weber", "Harwick"},
                                        {"Ms Ingrid Solberg", "Northam"},
                                        {"Mr Peter Oakes", "Eastmere"},
                                        {"Ms Rosa Delgado", "Saltby"},
                                        {"Mr Henrik Vos", "Northam"}}};

// As long as the people table, so recipient and subject stay paired when the index wraps: the
// ninth letter has the first one's recipient and subject, and differs in its title and reference
// number.
constexpr std::array<const char*, 8> letterSubjects{
    "the new opening hours of the records office", "your application for a building permit",
    "the delivery of steel beams for the harbour bridge", "the meeting of the building committee",
    "a change to the maintenance contract", "the inspection of the town hall roof",
    "the invoice of the painting works", "the archive of the planning department"};

// n goes into the reference number alone: 0 gives 4100, 10 gives 4110.
std::string Letter(const Person& to, const char* subject, int n)
{
    return std::string("Corvane Works Ltd\nHarbour Road 12, Harwick\n\n") + to.name + "\n" + to.town +
           "\n\nDear " + to.name + ",\n\nthank you for your letter about " + subject +
           ". We have looked into the matter and can confirm that the work will go ahead as agreed. "
           "The documents you asked for are enclosed; please keep them with your records.\n\n"
           "Should you have any further questions, our office is open from Monday to Friday. "
           "Reference number " + std::to_string(4100 + n) + ".\n\nYours sincerely,\n\nMarta Quist\nRecords office\n";
}

std::string Report(const std::string& title, int n)
{
    static constexpr std::array<const char*, 4> findings{
        "The foundations on the northern bank are finished and have passed the load test.",
        "Deliveries of steel were two weeks late; the schedule has absorbed the delay.",
        "The cost stays within the budget approved by the council, with a reserve of four per cent.",
        "Noise measurements at night were below the limits set in the permit."};
    std::string body = title + "\n\nSummary\n\n";
    // Starts the four findings at n and wraps round, so that neighbouring reports read
    // differently: n = 1 gives findings 1, 2, 3, 0. n = 5 gives the same order as n = 1. n must
    // not be negative, as the remainder would then be no valid index.
    for (int i = 0; i < 4; ++i)
        body += std::string(findings[static_cast<std::size_t>((i + n) % 4)]) + " ";
    body += "\n\nNext steps\n\nThe committee will review the drawings of the approach ramps in its next meeting. "
            "Quality control continues with weekly site visits.\n";
    return body;
}

std::string Minutes(const char* month, int n)
{
    return std::string("Minutes of the building committee, ") + month +
           "\n\nPresent: A. Fenwick (chair), T. Lund, C. Moreau, J. Weber\n\n"
           "1. The minutes of the last meeting were approved.\n"
           "2. Harbour bridge: the progress report was discussed; the committee asks for a revised timetable.\n"
           "3. Town hall: the roof repairs start in week " + std::to_string(10 + n) + ".\n"
           "4. Any other business: none.\n\nNext meeting: the first Tuesday of next month.\n";
}

// The number printed is 2200 + n; DemoDocuments builds the title with the same sum, so the two
// have to change together.
std::string Invoice(int n)
{
    static constexpr std::array<const char*, 5> items{"Scaffolding, weekly hire", "Painting of window frames",
                                                      "Roof tiles, clay, per hundred", "Transport of materials",
                                                      "Site supervision, per day"};
    std::string body = "INVOICE " + std::to_string(2200 + n) + "\n\nCorvane Works Ltd, Harbour Road 12, Harwick\n\n"
                       "To: Town of Harwick, Property Department\n\n";
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        // The total comes to 360 * (n + 1) + 225. For n = 0 the lines are 120, 195 and 270,
        // together 585; for n = 7 they are 960, 1035 and 1110, together 3105.
        const int amount = 120 * (n + 1) + 75 * i;
        total += amount;
        body += std::string(items[static_cast<std::size_t>((n + i) % items.size())]) + " .... " +
                std::to_string(amount) + ".00\n";
    }
    body += "\nTotal due: " + std::to_string(total) + ".00\nPayable within thirty days. Thank you.\n";
    return body;
}

}  // namespace

// The order and the titles matter to the demo program: it picks letters and list entries by their
// place in this vector, and finds the progress report and the March minutes by their exact titles.
std::vector<DemoDocument> DemoDocuments()
{
    std::vector<DemoDocument> docs;
    for (int i = 0; i < 11; ++i) {
        // Eleven letters share eight people, so the index wraps; the running number in the title
        // keeps the titles apart.
        const Person& p = people[static_cast<std::size_t>(i % people.size())];
        DemoDocument d;
        d.kind = DemoKind::Letter;
        d.title = std::string("Letter to ") + p.name + " (" + std::to_string(i + 1) + ")";
        d.fileName = "letter" + std::to_string(i + 1) + ".txt";
        d.keywords = "letter correspondence";
        d.body = Letter(p, letterSubjects[static_cast<std::size_t>(i % letterSubjects.size())], i);
        // Letters 9 to 11 are archived, which leaves eight for the inbox.
        d.archived = i >= 8;
        docs.push_back(d);
    }
    const std::array<const char*, 6> reports{"Harbour bridge: progress report", "Harbour bridge: cost report",
                                             "Town hall roof: survey report", "Annual report of the works department",
                                             "Harbour bridge: report of 1993", "Flood defences: report of 1992"};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        DemoDocument d;
        d.kind = DemoKind::Report;
        d.title = reports[i];
        d.fileName = "report" + std::to_string(i + 1) + ".txt";
        d.keywords = "report project";
        d.body = Report(d.title, static_cast<int>(i));
        // The last two titles are the ones with a past year, so new current reports belong before
        // them. The months below follow the same rule.
        d.archived = i >= 4;
        docs.push_back(d);
    }
    const std::array<const char*, 6> months{"January", "February", "March", "April", "October 1993", "November 1993"};
    for (std::size_t i = 0; i < months.size(); ++i) {
        DemoDocument d;
        d.kind = DemoKind::Minutes;
        d.title = std::string("Minutes of the building committee, ") + months[i];
        d.fileName = "minutes" + std::to_string(i + 1) + ".txt";
        d.keywords = "minutes committee";
        d.body = Minutes(months[i], static_cast<int>(i));
        d.archived = i >= 4;
        docs.push_back(d);
    }
    for (int i = 0; i < 8; ++i) {
        DemoDocument d;
        d.kind = DemoKind::Invoice;
        d.title = "Invoice " + std::to_string(2200 + i);
        d.fileName = "invoice" + std::to_string(i + 1) + ".txt";
        d.keywords = "invoice accounts";
        d.body = Invoice(i);
        d.archived = i >= 6;
        docs.push_back(d);
    }
    const std::array<std::pair<const char*, const char*>, 5> pdfs{{
        {"Harbour bridge: drawings of the approach ramps",
         "Drawings of the approach ramps. Span 42 metres, clearance 6.5 metres above high water. "
         "The airship mast of the old harbour (the zeppelin tower) stays as a landmark."},
        {"Town hall: plan of the roof", "Plan of the roof of the town hall with the areas to be retiled in spring."},
        {"Safety rules for building sites", "Helmets and boots on every site. Visitors report to the site office."},
        {"Contract for the maintenance of public buildings",
         "Contract between the Town of Harwick and Corvane Works Ltd for the maintenance of public buildings."},
        {"Harbour bridge: first sketches of 1991", "First sketches of a bridge across the harbour mouth, 1991."},
    }};
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        DemoDocument d;
        d.kind = DemoKind::Pdf;
        // Set along with kind, because both are read: pdf picks the file format and the profile's
        // application, kind picks the application on the desktop icon.
        d.pdf = true;
        d.title = pdfs[i].first;
        d.fileName = "drawing" + std::to_string(i + 1) + ".pdf";
        d.keywords = "plan drawing";
        // The demo program hands this text to the store beside the PDF file, so it should say what
        // the pages say.
        d.body = std::string(pdfs[i].first) + "\n\n" + pdfs[i].second + "\n";
        d.archived = i >= 4;
        docs.push_back(d);
    }
    return docs;
}

// Sets just title and body, so pdf stays false and WriteDemoFile writes plain text; the caller
// chooses the path. The text comes from Report whatever the title, and version also turns the
// findings: version 2 begins with the third one.
DemoDocument DemoRevision(const std::string& title, int version)
{
    DemoDocument d;
    d.title = title;
    d.body = Report(title, version) + "\nRevision " + std::to_string(version) +
             ": the timetable was brought up to date after the committee's remarks.\n";
    return d;
}

bool WriteDemoFile(const DemoDocument& doc, const std::string& hostPath)
{
    if (!doc.pdf) {
        std::ofstream out(hostPath, std::ios::binary);
        out << doc.body;
        // A file that could not be opened ends here too, since the stream stays in its failed
        // state through the write.
        return static_cast<bool>(out);
    }
    QPdfWriter writer(QString::fromStdString(hostPath));
    // Page size has to be set before the painter begins, or the first page would not take it.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QString::fromStdString(doc.title));
    writer.setCreator("Corvane Paperdesk demo");
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont("Nimbus Sans", 14, QFont::Bold));
    // The viewport is in the writer's units, by default 1200 to the inch, so the inset of 600 used
    // below is half an inch.
    const QRect page = painter.viewport();
    painter.drawText(page.adjusted(600, 600, -600, 0), Qt::AlignTop | Qt::AlignLeft,
                     QString::fromStdString(doc.title));
    painter.setFont(QFont("Nimbus Roman", 11));
    // Starts 1000 units below the title's top and wraps long lines, which the title does not. A
    // PDF's body opens with its title, so the title appears twice on the page.
    painter.drawText(page.adjusted(600, 1600, -600, -600), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                     QString::fromStdString(doc.body));
    painter.drawRect(page.adjusted(600, 4200, -600, -3000));
    // Ending the painter completes the PDF, so its result is part of the answer.
    return painter.end();
}
