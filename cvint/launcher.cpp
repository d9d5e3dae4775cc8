/*
 * Splits a command line into program and arguments itself, without a shell, and starts it through
 * Qt as a detached process with the file names appended as arguments of their own.
 */
#include "cvint/launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cctype>

namespace cvlaunch {

std::optional<std::vector<std::string>> splitCommand(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string part;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            // Quotes may open inside a word and are dropped: a"b c"d gives the single part ab cd,
            // and "" gives an empty part. There is no escape for a quote.
            if (line[i] == '"') {
                const auto close = line.find('"', i + 1);
                if (close == std::string::npos)
                    return std::nullopt;
                part += line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else
                part += line[i++];
        }
        parts.push_back(std::move(part));
    }
    // An empty first part, as from a leading "", would leave no program to start.
    if (parts.empty() || parts[0].empty())
        return std::nullopt;
    return parts;
}

bool start(const std::string& commandLine, const std::vector<std::string>& files, const std::string& workDir)
{
    const auto parts = splitCommand(commandLine);
    if (!parts)
        return false;
    QStringList args;
    for (std::size_t i = 1; i < parts->size(); ++i)
        args << QString::fromStdString((*parts)[i]);
    for (const auto& f : files)
        args << QString::fromStdString(f);
    return QProcess::startDetached(QString::fromStdString((*parts)[0]), args, QString::fromStdString(workDir));
}

std::string firstInstalled(const std::vector<std::string>& programs)
{
    for (const auto& p : programs)
        if (!QStandardPaths::findExecutable(QString::fromStdString(p)).isEmpty())
            return p;
    // With none found, the first name is still returned, so the caller has something to start or
    // show.
    return programs.empty() ? std::string() : programs.front();
}

}  // namespace cvlaunch
