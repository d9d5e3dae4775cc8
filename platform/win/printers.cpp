#include "platform/win/printers.h"

#include <QPrinterInfo>

#include <algorithm>

namespace {

PdPrinterSource& Source()
{
    static PdPrinterSource source;
    return source;
}

std::vector<PdPrinter> FromPrintService()
{
    std::vector<PdPrinter> out;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PdPrinter p;
        p.device = info.printerName().toStdString();
        p.port = info.location().isEmpty() ? std::string("CUPS") : info.location().toStdString();
        p.isDefault = info.isDefault();
        if (!p.device.empty())
            out.push_back(std::move(p));
    }
    return out;
}

} // namespace

std::vector<PdPrinter> PdListSystemPrinters()
{
    std::vector<PdPrinter> out = Source() ? Source()() : FromPrintService();
    std::stable_sort(out.begin(), out.end(), [](const PdPrinter& a, const PdPrinter& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.device < b.device;
    });
    return out;
}

PdPrinterSource PdSetPrinterSource(PdPrinterSource source)
{
    PdPrinterSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}
