// The built-in Program Manager behind DDE service "PROGMAN": its execute
// commands carried out the way a Linux desktop expects, as freedesktop menu
// entries of the user.
//
//   [CreateGroup(name[,groupfile])]  a directory entry
//       $XDG_DATA_HOME/desktop-directories/paperdesk-<id>.directory and a menu
//       $XDG_CONFIG_HOME/menus/applications-merged/paperdesk-<id>.menu that
//       shows the group's items under it; the group becomes current. The
//       group file (a DOS path), when named, lists the host files of the group.
//   [ShowGroup(name,n)]              makes an existing group current (n 1..8).
//   [AddItem(cmdline[,title[,...]])] $XDG_DATA_HOME/applications/
//       paperdesk-<id>-<item>.desktop in the current group; the program is
//       found through the drive table, and a program of the running
//       program's own directory that has no host file under its DOS name is
//       the running program.
// <id> and <item> are the names in lower-case letters, digits and '-'; all
// other text is escaped as the Desktop Entry and Desktop Menu specifications
// ask. Files are replaced by rename. A command that fails stops the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdwin {

struct Command {
    std::string name;
    std::vector<std::string> args;
};

// "[Name(a,"b,c",d)][Other]" into its commands; nothing when the text does
// not follow that form. Arguments are trimmed; double quotes group.
std::optional<std::vector<Command>> ParseCommands(std::string_view text);

// A value of a Desktop Entry key ("string" and "localestring" types).
std::string EscapeEntryValue(std::string_view utf8);
// One argument of an Exec key, quoted when it must be, and then escaped as a
// string value.
std::string ExecArgument(std::string_view utf8);

// Whether the bridge may run: not switched off, and the user's XDG data
// directory exists or can be made and can be written.
bool Available();

// One conversation's Program Manager: its current group.
class Bridge {
public:
    // Carries out every command of an execute text in order; false when the
    // text is malformed or a command fails.
    bool Execute(std::string_view ansiText);

private:
    bool CreateGroup(const std::vector<std::string>& args);
    bool ShowGroup(const std::vector<std::string>& args);
    bool AddItem(const std::vector<std::string>& args);
    bool SaveGroupFile() const;

    std::string groupId_;
    std::string groupFile_;  // host path of the group file, empty when none
    std::vector<std::string> groupFiles_;
};

} // namespace pdwin
