// The help window: a window per help file with the topic's text, its links,
// and Contents and Back buttons; a platform window with a sizing frame that
// holds the Qt widgets, so it has a caption with or without a window manager.
#include "platform/win/winhelp.h"

#include "platform/win/dosdrives.h"
#include "platform/win/framed_widget.h"
#include "platform/win/helpfile.h"
#include "platform/win/module.h"
#include "platform/win/msgbox.h"
#include "platform/win/user.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plain text with no markup of its own: Render escapes it like any topic's text.
const char* const kHelpOnHelp =
    "Help shows one topic at a time. Click an underlined phrase to go to the topic it names. "
    "Contents goes to the list of topics of this help file; Back goes to the topic you saw before.";

// One window per parsed help file. Buttons, links and WinHelp all change topic through Show, which
// updates current and history before Render draws the page.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(pdwin::HelpFile f) : file(std::move(f))
    {
        setObjectName("pdHelpWindow");
        // Reads the title from the member, since f has already been moved from.
        setWindowTitle(QString::fromLatin1(file.title.empty() ? "Help" : file.title.c_str()));
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QHBoxLayout;
        contents = new QPushButton("&Contents", this);
        back = new QPushButton("&Back", this);
        bar->addWidget(contents);
        bar->addWidget(back);
        bar->addStretch();
        layout->addLayout(bar);
        text = new QTextBrowser(this);
        text->setObjectName("pdHelpText");
        // The browser must not follow links itself: an href such as #12 names a topic context, and
        // the anchorClicked handler passes it to Show.
        text->setOpenLinks(false);
        layout->addWidget(text);
        resize(480, 360);
        // file.contents is read at the click, so a later SetContents takes effect without
        // reconnecting.
        connect(contents, &QPushButton::clicked, this, [this] { Show(file.contents); });
        connect(back, &QPushButton::clicked, this, [this] { Back(); });
        connect(text, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            bool ok = false;
            // The fragment is the decimal context written by Render; one that is not a number is
            // ignored.
            uint context = url.fragment().toUInt(&ok);
            if (ok)
                Show(context);
        });
    }

    // The platform window holding this one; 0 when it could not be made.
    HWND frame = nullptr;

    // Shows a topic; the one shown before goes on the Back list.
    bool Show(std::uint32_t context, bool remember = true)
    {
        const pdwin::Topic* topic = file.Find(context);
        // An unknown context leaves the page, current and history untouched.
        if (!topic)
            return false;
        // Showing the same topic again adds no entry: after topics 1, 5 and 5 the history holds
        // only 1.
        if (remember && current && *current != context)
            history.push_back(*current);
        current = context;
        Render(QString::fromLatin1(topic->title.c_str()), *topic);
        return true;
    }

    // Renders a built-in topic that is not in the file. It bypasses Show, so current and history
    // stay as they were.
    void ShowHelpOnHelp()
    {
        pdwin::Topic topic{0, "How to Use Help", {{{kHelpOnHelp, std::nullopt}}}};
        Render(QString::fromLatin1(topic.title.c_str()), topic);
    }

    void Back()
    {
        if (history.empty())
            return;
        std::uint32_t previous = history.back();
        // Popped before Show, because Render enables the Back button from what is left in history.
        // Passing false keeps the topic being left off the list; otherwise Back would swap between
        // two topics for ever.
        history.pop_back();
        Show(previous, false);
    }

    bool ShowContents() { return Show(file.contents); }
    bool SetContents(std::uint32_t context)
    {
        // Only a context found in the file is accepted, so a failed call keeps the old contents
        // topic.
        if (!file.Find(context))
            return false;
        file.contents = context;
        return true;
    }
    std::optional<std::uint32_t> CurrentTopic() const { return current; }

private:
    void Render(const QString& title, const pdwin::Topic& topic)
    {
        QString html = "<h3>" + title.toHtmlEscaped() + "</h3>";
        for (const auto& paragraph : topic.paragraphs) {
            html += "<p>";
            for (const pdwin::Span& span : paragraph) {
                // Escaped so that characters such as < and & in the file appear as text and are
                // not read as markup.
                QString t = QString::fromLatin1(span.text.c_str()).toHtmlEscaped();
                if (span.link)
                    html += "<a href=\"#" + QString::number(*span.link) + "\">" + t + "</a>";
                else
                    html += t;
            }
            html += "</p>";
        }
        text->setHtml(html);
        back->setEnabled(!history.empty());
    }

    pdwin::HelpFile file;
    QTextBrowser* text;
    QPushButton* contents;
    QPushButton* back;
    // Empty until Show first succeeds.
    std::optional<std::uint32_t> current;
    std::vector<std::uint32_t> history;
};

// The open windows by Key. A QPointer turns null when its widget is deleted, so the entry of a
// closed window may stay here and must be tested before use.
std::map<std::string, QPointer<HelpWindow>>& Windows()
{
    static std::map<std::string, QPointer<HelpWindow>> windows;
    return windows;
}

// Upper-cases the name so that app.hlp and APP.HLP share a window. The path is not resolved, so a
// bare name and a full path to the same file get separate keys.
std::string Key(const std::string& path)
{
    std::string k = path;
    // The unsigned char parameter matters: toupper is undefined for negative char values other
    // than EOF.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::toupper(c); });
    return k;
}

// The host path of a help file: as given, else beside the program.
std::string Locate(LPCSTR file)
{
    std::string host;
    if (PdResolvePath(file, host) == 0 && QFile::exists(QString::fromStdString(host)))
        return host;
    std::string name = file;
    // A name with a drive or directory is not looked for beside the program.
    if (name.find_first_of("\\:") != std::string::npos)
        return {};
    char module[MAX_PATH] = {};
    if (GetModuleFileName(nullptr, module, sizeof module) <= 0)
        return {};
    std::string dir = module;
    std::size_t cut = dir.find_last_of('\\');
    if (cut == std::string::npos)
        return {};
    std::string candidate = dir.substr(0, cut + 1) + name;
    if (PdResolvePath(candidate.c_str(), host) == 0 && QFile::exists(QString::fromStdString(host)))
        return host;
    return {};
}

void Complain(HWND owner, const std::string& text)
{
    MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
}

// Returns the live window for this name, or loads and parses the file. Each failure tells the user
// and returns null, with nothing added to Windows().
HelpWindow* OpenWindow(HWND owner, LPCSTR file)
{
    std::string key = Key(file);
    if (auto it = Windows().find(key); it != Windows().end() && it->second)
        return it->second;
    std::string host = Locate(file);
    QFile in(QString::fromStdString(host));
    if (host.empty() || !in.open(QIODevice::ReadOnly)) {
        Complain(owner, std::string("Cannot open the help file ") + file + ".");
        return nullptr;
    }
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (in.size() > static_cast<qint64>(pdwin::kMaxFileBytes)) {
        Complain(owner, std::string("The help file ") + file + " is damaged: it is too large.");
        return nullptr;
    }
    QByteArray bytes = in.readAll();
    pdwin::ParseResult parsed = pdwin::ParseHelpFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed.file) {
        Complain(owner, std::string("The help file ") + file + " is damaged (" + parsed.error + ").");
        return nullptr;
    }
    auto* window = new HelpWindow(std::move(*parsed.file));
    // The frame owns the widget: closing it deletes the window.
    window->frame = PdFrameWidget(nullptr, window->windowTitle().toLatin1().constData(), *window, {true, {}});
    // Without a frame the widget is its own top-level window and has to delete itself on closing,
    // which also clears its QPointer.
    if (!window->frame)
        window->setAttribute(Qt::WA_DeleteOnClose);
    // Assignment also replaces a null entry left by a closed window.
    Windows()[key] = window;
    return window;
}

} // namespace

BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data)
{
    if (!file || !*file)
        return FALSE;
    // Handled before OpenWindow, so quitting never loads a file; it answers TRUE even when no
    // window is open.
    if (command == HELP_QUIT) {
        auto it = Windows().find(Key(file));
        if (it != Windows().end()) {
            if (it->second && it->second->frame)
                DestroyWindow(it->second->frame);
            else if (it->second)
                it->second->close();
            Windows().erase(it);
        }
        return TRUE;
    }
    HelpWindow* window = OpenWindow(owner, file);
    if (!window)
        return FALSE;
    bool shown = true;
    switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
        shown = window->Show(data);
        // The window is still brought up below with the page it had, but the call returns FALSE.
        if (!shown)
            Complain(owner, "The help topic " + std::to_string(data) + " does not exist in " + file + ".");
        break;
    case HELP_CONTENTS:
        shown = window->ShowContents();
        break;
    case HELP_SETCONTENTS:
        // Returns at once, skipping the code below that shows and activates the window.
        return window->SetContents(data) ? TRUE : FALSE;
    case HELP_HELPONHELP:
        window->ShowHelpOnHelp();
        break;
    default:
        return FALSE;
    }
    if (window->frame) {
        ShowWindow(window->frame, SW_SHOWNORMAL);
        SetActiveWindow(window->frame);
    } else {
        window->show();
        window->raise();
    }
    return shown ? TRUE : FALSE;
}
