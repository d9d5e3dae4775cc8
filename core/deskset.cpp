/*
 * Moves the class-wide settings to and from a 12-byte record. One pointer table gives the order
 * for both directions, so the reading constructor and cvSave agree on which two bytes belong to
 * which setting.
 */
#include "core/deskset.h"

#include "platform/win/files.h"
#include "platform/win/le_bytes.h"

std::int16_t cvDesktopSettingFlags::confirmtoexit = 1;
std::int16_t cvDesktopSettingFlags::confirmremove = 1;
std::int16_t cvDesktopSettingFlags::havefoldermax = 1;
std::int16_t cvDesktopSettingFlags::havefoldermin = 1;
std::int16_t cvDesktopSettingFlags::deselectnofocus = 0;
std::int16_t cvDesktopSettingFlags::closeallonexit = 0;

// A position here is a position in the file: entry i takes bytes 2i and 2i + 1, so
// deselectnofocus, entry 4, is at bytes 8 and 9. Reordering the entries would misread records
// already saved.
std::int16_t* const cvDesktopSettingFlags::inRecordOrder[recordSize / 2] = {
    &confirmtoexit, &confirmremove, &havefoldermax, &havefoldermin, &deselectnofocus, &closeallonexit,
};

cvDesktopSettingFlags::cvDesktopSettingFlags(HFILE file)
{
    std::uint8_t record[recordSize];
    if (_lread(file, record, recordSize) != static_cast<UINT>(recordSize)) {
        InvalidateObject();
        return;
    }
    for (int i = 0; i < recordSize / 2; ++i)
        *inRecordOrder[i] = static_cast<std::int16_t>(pdwin::GetU16(record + 2 * i));
}

int cvDesktopSettingFlags::cvSave(HFILE file) const
{
    std::uint8_t record[recordSize];
    for (int i = 0; i < recordSize / 2; ++i)
        pdwin::PutU16(record + 2 * i, static_cast<std::uint16_t>(*inRecordOrder[i]));
    return _lwrite(file, record, recordSize) == static_cast<UINT>(recordSize) ? 0 : -1;
}

void cvDesktopSettingFlags::PdResetSettings()
{
    confirmtoexit = 1;
    confirmremove = 1;
    havefoldermax = 1;
    havefoldermin = 1;
    deselectnofocus = 0;
    closeallonexit = 0;
}
