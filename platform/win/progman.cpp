/*
 * Runs bracketed program group commands, such as
 * [CreateGroup(Games)][AddItem(C:\G\PLAY.EXE,Play)], by writing freedesktop menu and desktop entry
 * files under the user's data and configuration directories. ParseCommands reads the whole text
 * first, so a syntax error runs nothing; Bridge::Execute then runs the commands in order and stops
 * at the first failure, leaving earlier results in place. CreateGroup or ShowGroup must choose the
 * current group before AddItem can work. Menu and items are joined by nothing but the category
 * X-Paperdesk- plus the group id, which both sides have to spell alike.
 */
#include "platform/win/progman.h"

#include "platform/win/dosdrives.h"
#include "platform/win/exec.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/module.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pdwin {

namespace {

std::string Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// The lengths are compared first, since std::equal takes the length of a alone and would read past
// a shorter b.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A value that is not an absolute path is ignored, as the XDG rules ask. With HOME=/home/u and no
// XDG_DATA_HOME the data directory is /home/u/.local/share.
std::string HomeDir(const char* variable, const char* fallback)
{
    const char* set = std::getenv(variable);
    if (set && set[0] == '/')
        return set;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/") + "/" + fallback;
}

std::string DataHome() { return HomeDir("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return HomeDir("XDG_CONFIG_HOME", ".config"); }

// The words count in any case; a variable set to something else leaves the feature on.
bool SwitchedOff()
{
    const char* v = std::getenv("PAPERDESK_PROGMAN");
    if (!v)
        return false;
    for (const char* off : {"off", "0", "no", "false"})
        if (SameName(v, off))
            return true;
    return false;
}

// A directory that exists (made when missing) and may be written.
bool WritableDir(const std::string& dir)
{
    // Making a file in a directory takes both write and search permission, hence both flags.
    return QDir().mkpath(QString::fromStdString(dir)) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Lower-case letters, digits and single dashes: the name as part of a
// desktop file id. Group names are compared without case, so equal ids mean
// the same group.
std::string Slug(std::string_view name, const char* fallback)
{
    // "My  Games!" becomes "my-games": a run of other characters gives one dash, and dashes at
    // either end are dropped. Bytes from 0x80 up count as other characters, so a name made only of
    // them gives the fallback.
    std::string out;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 0x80)
            out.push_back(static_cast<char>(std::tolower(u)));
        else if (!out.empty() && out.back() != '-')
            out.push_back('-');
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    if (out.size() > 64)
        out.resize(64);
    return out.empty() ? fallback : out;
}

// Command text arrives in the ANSI code page, while desktop entries are UTF-8.
std::string Utf8(const std::string& ansi)
{
    return PdAnsiToQString(ansi.data(), static_cast<int>(ansi.size())).toStdString();
}

std::string XmlEscape(std::string_view s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// QSaveFile writes to a temporary file that commit puts in place; after a short write commit is
// not reached and an old file stays as it was.
bool WriteFile(const std::string& path, const std::string& text)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size())
           && file.commit();
}

// The length limit comes before atoi, so the number cannot overflow. "8" and "08" pass; "0", "9"
// and "+1" do not.
bool ValidShowCommand(const std::string& text)
{
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    const int n = std::atoi(text.c_str());
    return n >= 1 && n <= 8;
}

// CreateGroup writes this file and ShowGroup takes its presence as proof that the group exists.
std::string DirectoryPath(const std::string& id)
{
    return DataHome() + "/desktop-directories/paperdesk-" + id + ".directory";
}

// The host program of an item's command line: through the drive table; a
// program of the running program's own directory without a host file of its
// DOS name is the running program (it names itself by its DOS file name).
std::string HostProgram(const std::string& dosProgram)
{
    // A leading '/' marks a host path, which needs no drive table and is not checked for
    // existence.
    if (!dosProgram.empty() && dosProgram.front() == '/')
        return dosProgram;
    std::string host, full;
    if (PdResolvePath(dosProgram.c_str(), host, &full) != 0)
        return {};
    if (QFileInfo(QString::fromStdString(host)).isFile())
        return host;
    char self[260] = {};
    if (GetModuleFileName(nullptr, self, sizeof self) > 0) {
        std::string own = self;
        const std::size_t ownDir = own.rfind('\\'), itemDir = full.rfind('\\');
        // With C:\APP\MAIN.EXE running, an item for C:\APP\TOOL.EXE that has no host file leads to
        // the host path of MAIN.EXE. An item from another directory does not.
        if (ownDir != std::string::npos && itemDir != std::string::npos
            && SameName(std::string_view(own).substr(0, ownDir), std::string_view(full).substr(0, itemDir))) {
            std::string ownHost;
            if (PdResolvePath(own.c_str(), ownHost) == 0)
                return ownHost;
        }
    }
    // The path resolved but no file is there; it is still returned, so an item may name a program
    // that is not present. An empty result is kept for paths that do not resolve.
    return host;
}

// "C:\APP\EDIT.EXE" gives "EDIT". A dot at the start does not begin an extension, so ".rc" stays
// whole.
std::string BaseName(const std::string& dosPath)
{
    std::size_t slash = dosPath.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? dosPath : dosPath.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

// Accepts one or more [Name] or [Name(arg,arg)] with blanks between the parts, and gives nullopt
// for anything else, text without commands included. [Name] has no arguments, but [Name()] has one
// empty argument.
std::optional<std::vector<Command>> ParseCommands(std::string_view text)
{
    std::vector<Command> out;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i == text.size())
            break;
        if (text[i] != '[')
            return std::nullopt;
        ++i;
        Command cmd;
        std::size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        cmd.name.assign(text.substr(start, i - start));
        if (cmd.name.empty())
            return std::nullopt;
        skipBlanks();
        if (i < text.size() && text[i] == '(') {
            ++i;
            std::string arg;
            bool quotedArg = false, closed = false;
            while (i < text.size() && !closed) {
                char c = text[i++];
                if (c == '"') {
                    // Only blanks may stand before an opening quote, so x"y" is refused. The
                    // quoted part runs to the next quote; there is no escape, so it cannot contain
                    // one.
                    if (!Trim(arg).empty())
                        return std::nullopt;
                    std::size_t end = text.find('"', i);
                    if (end == std::string_view::npos)
                        return std::nullopt;
                    arg.assign(text.substr(i, end - i));
                    quotedArg = true;
                    i = end + 1;
                } else if (c == ',' || c == ')') {
                    // Quoted text keeps its blanks, commas and brackets as written; unquoted text
                    // is trimmed.
                    cmd.args.push_back(quotedArg ? arg : Trim(arg));
                    arg.clear();
                    quotedArg = false;
                    closed = c == ')';
                } else if (c == '(' || c == '[' || c == ']') {
                    return std::nullopt;
                } else if (quotedArg) {
                    // After the closing quote only blanks may follow until ',' or ')'.
                    if (!std::isspace(static_cast<unsigned char>(c)))
                        return std::nullopt;
                } else {
                    arg.push_back(c);
                }
            }
            // The text ended before the ')'.
            if (!closed)
                return std::nullopt;
            skipBlanks();
        }
        if (i == text.size() || text[i] != ']')
            return std::nullopt;
        ++i;
        out.push_back(std::move(cmd));
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::string EscapeEntryValue(std::string_view utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Other control characters may not stand in a value at all.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                out.push_back(c);
        }
    }
    // Readers skip blanks after the '=' of an entry, so a leading space has to be written as \s to
    // survive; later spaces need nothing.
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

// Applies two layers in a fixed order: the quoting of the Exec key, then the escaping of any entry
// value. One backslash thus becomes two and then four: a\b is written as "a\\\\b", quotes
// included.
std::string ExecArgument(std::string_view utf8)
{
    std::string arg;
    // Without quotes an empty argument would vanish from the command line.
    bool quote = utf8.empty();
    for (char c : utf8) {
        if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c))
            quote = true;
        // A single % would start a field code such as %f.
        if (c == '%')
            arg += "%%";
        else if (c == '"' || c == '`' || c == '$' || c == '\\')
            arg += std::string("\\") + c;
        else
            arg.push_back(c);
    }
    if (quote)
        arg = "\"" + arg + "\"";
    return EscapeEntryValue(arg);
}

// Has a side effect: the data directory is made when it is missing, unless the feature is switched
// off.
bool Available()
{
    return !SwitchedOff() && WritableDir(DataHome());
}

bool Bridge::Execute(std::string_view ansiText)
{
    std::optional<std::vector<Command>> commands = ParseCommands(ansiText);
    if (!commands)
        return false;
    for (const Command& c : *commands) {
        // Stays false for a command name that matches none of the three, so an unknown command
        // fails like one that could not be carried out.
        bool done = false;
        if (SameName(c.name, "CreateGroup"))
            done = CreateGroup(c.args);
        else if (SameName(c.name, "ShowGroup"))
            done = ShowGroup(c.args);
        else if (SameName(c.name, "AddItem"))
            done = AddItem(c.args);
        if (!done)
            return false;
    }
    return true;
}

bool Bridge::CreateGroup(const std::vector<std::string>& args)
{
    // Takes the group name, an optional group file and a third argument that is accepted but not
    // used.
    if (args.empty() || args.size() > 3 || args[0].empty())
        return false;
    const std::string id = Slug(args[0], "group");
    const std::string dirEntry = DirectoryPath(id);
    const std::string menuDir = ConfigHome() + "/menus/applications-merged";
    const std::string menu = menuDir + "/paperdesk-" + id + ".menu";
    // Both directories are checked before the first file is written, so a missing permission does
    // not leave half a group.
    if (!WritableDir(DataHome() + "/desktop-directories") || !WritableDir(menuDir))
        return false;
    const std::string entry = "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EscapeEntryValue(Utf8(args[0]))
                              + "\nIcon=folder\n";
    // The outer menu is named Applications so that the group is merged into the desktop's main
    // menu; the inner one collects entries by category.
    const std::string xml =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>paperdesk-" + XmlEscape(id) + "</Name>\n"
        "    <Directory>paperdesk-" + XmlEscape(id) + ".directory</Directory>\n"
        "    <Include><Category>X-Paperdesk-" + XmlEscape(id) + "</Category></Include>\n  </Menu>\n</Menu>\n";
    if (!WriteFile(dirEntry, entry) || !WriteFile(menu, xml))
        return false;
    // The current group changes only once both files are written. The old group file is dropped
    // too, or the new list would overwrite it.
    groupId_ = id;
    groupFiles_ = {dirEntry, menu};
    groupFile_.clear();
    if (args.size() >= 2 && !args[1].empty()) {
        std::string host;
        // The call fails here although the group has been made and is now the current one.
        if (PdResolvePath(args[1].c_str(), host) != 0)
            return false;
        groupFile_ = host;
    }
    return SaveGroupFile();
}

// Writes the whole list again each time, one path per line. A group without a group file has
// nothing to save and counts as success.
bool Bridge::SaveGroupFile() const
{
    if (groupFile_.empty())
        return true;
    std::string list;
    for (const std::string& f : groupFiles_)
        list += f + "\n";
    return WriteFile(groupFile_, list);
}

bool Bridge::ShowGroup(const std::vector<std::string>& args)
{
    // The show number must be valid but has no further effect; neither has the third argument.
    if (args.size() < 2 || args.size() > 3 || !ValidShowCommand(args[1]))
        return false;
    const std::string id = Slug(args[0], "group");
    // Showing the current group again keeps its file list. Changing to another one clears list and
    // group file, so that items added later are not recorded under the previous group.
    if (id != groupId_) {
        if (!QFileInfo(QString::fromStdString(DirectoryPath(id))).isFile())
            return false;
        groupId_ = id;
        groupFile_.clear();
        groupFiles_.clear();
    }
    return true;
}

// Uses the arguments at index 0 (command line), 1 (title) and 6 (working directory); the others,
// up to ten in all, are accepted and ignored.
bool Bridge::AddItem(const std::vector<std::string>& args)
{
    if (groupId_.empty() || args.empty() || args.size() > 10)
        return false;
    const std::vector<std::string> words = PdSplitCommandLine(args[0]);
    if (words.empty())
        return false;
    const std::string program = HostProgram(words[0]);
    if (program.empty())
        return false;
    const std::string title = args.size() >= 2 && !args[1].empty() ? args[1] : BaseName(words[0]);
    // The program is already a host path and goes in unconverted; the remaining words are still
    // ANSI.
    std::string exec = ExecArgument(program);
    for (std::size_t i = 1; i < words.size(); ++i)
        exec += " " + ExecArgument(Utf8(words[i]));
    std::string workDir = QFileInfo(QString::fromStdString(program)).absolutePath().toStdString();
    // A directory that does not resolve or does not exist is no error: the program's own directory
    // stays in use.
    if (args.size() >= 7 && !args[6].empty()) {
        std::string host;
        if (PdResolvePath(args[6].c_str(), host) == 0 && QFileInfo(QString::fromStdString(host)).isDir())
            workDir = host;
    }
    const std::string appsDir = DataHome() + "/applications";
    if (!WritableDir(appsDir))
        return false;
    // The name is built from group and title, so adding an item with the same title again replaces
    // the earlier entry.
    const std::string path = appsDir + "/paperdesk-" + groupId_ + "-" + Slug(title, "item") + ".desktop";
    const std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EscapeEntryValue(Utf8(title))
                              + "\nExec=" + exec + "\nPath=" + EscapeEntryValue(workDir)
                              + "\nTerminal=false\nCategories=X-Paperdesk-" + groupId_ + ";\n";
    if (!WriteFile(path, entry))
        return false;
    // A replaced item is already in the list and must not be entered twice.
    if (std::find(groupFiles_.begin(), groupFiles_.end(), path) == groupFiles_.end())
        groupFiles_.push_back(path);
    return SaveGroupFile();
}

} // namespace pdwin
