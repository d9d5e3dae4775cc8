// deskfile: the desktop files of one user, for administrators.
//   deskfile dump DIR      the user directory DIR as JSON: the desktop file
//                          (header, formats, settings, main folder), the
//                          menu file and every folder file reachable
//   deskfile check DIR     reads it all; exit status 1 and the first
//                          damaged record named on the error output
//   deskfile rewrite DIR   reads it all and saves it again
//   deskfile alias FILE    an alias list file as JSON
// DIR is a host directory whose name is the user code; its parent is taken
// as the desk-data directory (where the alias lists are).
#include "alias/aliaslst.h"
#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "look/cvbitmap.h"
#include "objects/cvfolder.h"
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"
#include "platform/win/user.h"
#include "tools/deskfile/desk_reader.h"
#include "tools/deskfile/json_writer.h"
#include "tools/deskfile/record_json.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int driveX = 24;

int Usage()
{
    std::cerr << "usage: deskfile dump DIR | check DIR | rewrite DIR | alias FILE\n";
    return 2;
}

int Fail(const std::string& message)
{
    std::cerr << "deskfile: " << message << "\n";
    return 1;
}

void WriteSettings(JsonWriter& json)
{
    const cvDesktopSettingFlags s;
    json.BeginObject("settings");
    json.Number("confirmToExit", s.GtConfirmToExit());
    json.Number("confirmRemove", s.GtConfirmRemove());
    json.Number("folderMaxButton", s.GtFolderMaxButton());
    json.Number("folderMinButton", s.GtFolderMinButton());
    json.Number("deselectOnFocusLost", s.GtDeselFocusLost());
    json.Number("closeAllOnExit", s.GtCloseAllOnExit());
    json.EndObject();
}

int Dump(const DeskReader& desk)
{
    JsonWriter json(std::cout);
    json.BeginObject();
    json.BeginObject("desktop");
    json.Number("version", desk.version);
    json.Number("timeStamp", desk.timeStamp);
    json.BeginArray("formats");
    for (int k = 0; k < cvGlobalVars::formatCount; ++k)
        WriteObjectRecord(json, *cvGlobal::GetGlobalFormat(k));
    json.EndArray();
    WriteSettings(json);
    WriteObjectRecord(json, *cvGlobal::cvGetMainFolder(), "mainFolder");
    json.EndObject();
    json.BeginObject("menu");
    json.Number("present", desk.menuFile ? 1 : 0);
    json.Number("menuOn", cvGlobal::menuison);
    json.Number("customMenu", cvGlobal::custommenu);
    json.EndObject();
    json.BeginArray("folderFiles");
    for (const FolderFile& f : desk.folders) {
        json.BeginObject();
        json.Text("file", f.name);
        json.Number("folder", f.folder->GtFolderNum());
        WriteContentsList(json, *f.folder, "entries");
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    json.Finish();
    return 0;
}

int DumpAlias(const std::string& hostFile)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::canonical(hostFile, ec);
    if (ec || !PdMapDrive(driveX, path.parent_path().string().c_str()))
        return Fail(hostFile + ": cannot be opened");
    const std::string dos = "X:\\" + path.filename().string();
    const HFILE file = _lopen(dos.c_str(), READ);
    if (file == HFILE_ERROR)
        return Fail(hostFile + ": cannot be opened");
    cvText owner;
    cvManagerDetailArray managers;
    cvFolderIcon list(nullptr, 1, nullptr, nullptr, -1, POINT{1, 1}, cvDefaultFolderColor);
    std::int32_t nextId = 0;
    const int r = cvReadAliasList(file, &owner, &managers, list, &nextId);
    const long stoppedAt = _llseek(file, 0, FILE_CURRENT);
    _lclose(file);
    if (r != 0) {
        list.FlushFolderDetail();
        return Fail(hostFile + ": damaged (reading stopped at offset " + std::to_string(stoppedAt) + ")");
    }
    JsonWriter json(std::cout);
    json.BeginObject();
    json.Text("owner", owner.GtTextPtr());
    json.BeginArray("managers");
    for (int i = 0; i < managers.cvGetTotal(); ++i) {
        const cvManagerDetail* m = managers.GtManager(i);
        json.BeginObject();
        json.Text("name", m->GtName().GtTextPtr());
        json.Number("create", m->CanCreate());
        json.Number("modify", m->CanModify());
        json.Number("delete", m->CanDelete());
        json.EndObject();
    }
    json.EndArray();
    WriteContentsList(json, list, "entries");
    json.Number("nextAliasId", nextId);
    json.EndObject();
    json.Finish();
    list.FlushFolderDetail();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::string command = argv[1];
    if (command != "dump" && command != "check" && command != "rewrite" && command != "alias")
        return Usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No boxes from a tool: their texts go to the error output.
    PdSetMessageBoxHandler([](HWND, const char* text, const char* caption, UINT) {
        std::cerr << "deskfile: " << (caption != nullptr ? caption : "") << ": " << (text != nullptr ? text : "")
                  << "\n";
        return IDOK;
    });
    // Pictures come from the program's resources, as in the desktop (there
    // is one module: any instance handle names it).
    cvBitmap::StBitmapInstance(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(1)));
    if (command == "alias")
        return DumpAlias(argv[2]);

    std::string error;
    if (!DeskReader::Attach(argv[2], error))
        return Fail(error);
    DeskReader desk;
    if (!desk.Read(error))
        return Fail(error);
    if (command == "dump")
        return Dump(desk);
    if (command == "check") {
        std::cout << argv[2] << ": desktop file version " << desk.version << ", " << desk.folders.size()
                  << " folder files, no damage\n";
        return 0;
    }
    if (cvDiskIO().cvSaveAll() != 0)
        return Fail(std::string(argv[2]) + ": could not be saved");
    return 0;
}
