/*
 * Lists the system's printer names through Qt, or through a replaceable source, and drops those
 * that could not serve as profile keys.
 */
#include "platform/win/printers.h"

#include <QGuiApplication>
#include <QPrinterInfo>

namespace {

std::function<std::vector<std::string>()>& source()
{
    static std::function<std::vector<std::string>()> s;
    return s;
}

bool UsableKey(const std::string& name)
{
    // Empty names and names with a leading space are refused too.
    return !name.empty() && name.find_first_of("=;[\r\n") == std::string::npos && name.front() != ' ';
}

} // namespace

std::vector<std::string> PdSystemPrinters()
{
    std::vector<std::string> names;
    if (source()) {
        names = source()();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt's print support needs the application of a graphical program.
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(name.toStdString());
    }
    std::erase_if(names, [](const std::string& n) { return !UsableKey(n); });
    return names;
}

// An empty function brings the system's own printers back, since PdSystemPrinters tests the source
// before calling it.
void PdSetSystemPrinterSource(std::function<std::vector<std::string>()> s) { source() = std::move(s); }
