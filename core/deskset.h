// The six desktop settings. They are class-wide: objects of the class are
// made on the stack wherever a setting is read or written. Any non-zero value
// counts as on.
#pragma once

#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>

class cvDesktopSettingFlags : public virtual ValidObject {
public:
    // Size of the settings record in the desktop file.
    static constexpr int recordSize = 12;

    cvDesktopSettingFlags() = default;
    // Reads the settings record at the file's current position into the
    // class-wide settings. A short read changes nothing and leaves the
    // object invalid.
    explicit cvDesktopSettingFlags(HFILE file);
    ~cvDesktopSettingFlags() override = default;

    // Writes the settings record: six signed 16-bit values, little-endian.
    // 0, or -1 when the write is short.
    int cvSave(HFILE file) const;

    // Closing the desktop asks first.
    int GtConfirmToExit() const { return confirmtoexit; }
    void StConfirmToExit(int on) { confirmtoexit = static_cast<std::int16_t>(on); }
    // Removing icons asks first.
    int GtConfirmRemove() const { return confirmremove; }
    void StConfirmRemove(int on) { confirmremove = static_cast<std::int16_t>(on); }
    // Folder windows have a maximize box.
    int GtFolderMaxButton() const { return havefoldermax; }
    void StFolderMaxButton(int on) { havefoldermax = static_cast<std::int16_t>(on); }
    // Folder windows have a minimize box.
    int GtFolderMinButton() const { return havefoldermin; }
    void StFolderMinButton(int on) { havefoldermin = static_cast<std::int16_t>(on); }
    // A folder window that loses the focus drops its selection.
    int GtDeselFocusLost() const { return deselectnofocus; }
    void StDeselFocusLost(int on) { deselectnofocus = static_cast<std::int16_t>(on); }
    // Folder windows open at exit are not reopened at the next start.
    int GtCloseAllOnExit() const { return closeallonexit; }
    void StCloseAllOnExit(int on) { closeallonexit = static_cast<std::int16_t>(on); }

    // Back to the initial values (a fresh start inside one process).
    static void PdResetSettings();

private:
    // The settings in record order.
    static std::int16_t* const inRecordOrder[recordSize / 2];

    static std::int16_t confirmtoexit;
    static std::int16_t confirmremove;
    static std::int16_t havefoldermax;
    static std::int16_t havefoldermin;
    static std::int16_t deselectnofocus;
    static std::int16_t closeallonexit;
};
