// WinExec and ExitWindows.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/win/dosdrives.h"
#include "platform/win/wndrecord.h"

namespace {

// The host program for the first word: a DOS path through the drive table,
// else a program on PATH. Sets the Windows error code when there is none.
std::string findProgram(const std::string& name, UINT* error)
{
    // A host path names a program of the host directly.
    if (!name.empty() && name.front() == '/') {
        // A host path goes no further than this branch: a missing file gives 2 when its directory
        // exists and 3 when that is missing too.
        if (QFileInfo::exists(QString::fromStdString(name)))
            return name;
        *error = QFileInfo::exists(QFileInfo(QString::fromStdString(name)).path()) ? 2 : 3;
        return {};
    }
    std::string host;
    const bool dosPath = name.find_first_of(":\\") != std::string::npos;
    const int resolved = PdResolvePath(name.c_str(), host);
    if (resolved == 0 && QFileInfo::exists(QString::fromStdString(host)))
        return host;
    // A name with a colon or backslash is not looked up on PATH. A path that resolved but has no
    // file gives 2, one that did not resolve gives 3.
    if (dosPath) {
        *error = resolved == 0 ? 2 : 3;
        return {};
    }
    QString bare = QString::fromStdString(name);
    QString found = QStandardPaths::findExecutable(bare);
    // PATH is searched for the name as given, then without .exe in lower case, then whole in lower
    // case: NOTEPAD.EXE is tried as NOTEPAD.EXE, notepad and notepad.exe.
    if (found.isEmpty() && bare.endsWith(".exe", Qt::CaseInsensitive))
        found = QStandardPaths::findExecutable(bare.left(bare.size() - 4).toLower());
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(bare.toLower());
    if (found.isEmpty()) {
        *error = 2;
        return {};
    }
    return found.toStdString();
}

void (*&exitHandler())(int)
{
    // The reference to this static lets one accessor both read and replace the handler; null means
    // none is set.
    static void (*handler)(int) = nullptr;
    return handler;
}

} // namespace

std::vector<std::string> PdSplitCommandLine(const std::string& line)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false, inToken = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" yields an empty argument: a "b c" "" gives three
            // words, the last one empty.
            inToken = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inToken)
                out.push_back(current);
            current.clear();
            inToken = false;
        } else {
            current.push_back(c);
            inToken = true;
        }
    }
    // The last word has no blank after it to push it. An unclosed quote runs to the end of the
    // line.
    if (inToken)
        out.push_back(current);
    return out;
}

UINT WinExec(LPCSTR cmdLine, UINT cmdShow)
{
    if (!cmdLine)
        return 0;
    const std::vector<std::string> words = PdSplitCommandLine(cmdLine);
    if (words.empty())
        return 0;
    UINT error = 0;
    const std::string program = findProgram(words.front(), &error);
    if (program.empty())
        return error;
    const QFileInfo info(QString::fromStdString(program));
    // Directories usually carry the execute bit, so they must be sorted out before the
    // isExecutable test.
    if (info.isDir())
        return 5;
    if (!info.isExecutable())
        return 11;
    QStringList args;
    for (std::size_t i = 1; i < words.size(); ++i)
        args << QString::fromStdString(words[i]);
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(args);
    const std::string dir = PdCurrentHostDirectory();
    if (!dir.empty())
        process.setWorkingDirectory(QString::fromStdString(dir));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PD_CMDSHOW", QString::number(cmdShow));
    process.setProcessEnvironment(env);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return 11;
    // The process id is folded into 32 to 0x7FFFFFEF, so success is above 31 and stays positive as
    // a signed number; id 4321 gives 4353.
    return static_cast<UINT>(32 + (pid & 0x7FFFFFFF) % 0x7FFFFFD0);
}

void PdSetExitWindowsHandler(void (*handler)(int exitCode)) { exitHandler() = handler; }

BOOL ExitWindows(DWORD, UINT)
{
    // The list is a snapshot. A window may be destroyed while another handles its message, hence
    // the IsWindow test before each send.
    const std::vector<HWND> windows = pdwin::TopLevelOrder();
    bool agreed = true;
    for (HWND h : windows)
        if (IsWindow(h) && !SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            agreed = false;
            break;
        }
    // This loop also reaches windows that were not asked because an earlier one refused.
    for (HWND h : windows)
        if (IsWindow(h))
            SendMessage(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    if (!agreed)
        return FALSE;
    if (exitHandler()) {
        exitHandler()(0);
        return TRUE;
    }
    std::exit(0);
}
