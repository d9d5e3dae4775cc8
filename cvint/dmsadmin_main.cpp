// dmsadmin: creates and fills a DMS store from the command line.
#include "cvint/command_text.h"
#include "cvint/criteria.h"
#include "cvint/default_store.h"
#include "cvint/dialogs.h"
#include "cvint/file_copy.h"
#include "cvint/importer.h"
#include "cvint/records.h"
#include "cvint/store.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char usage[] = R"(usage: dmsadmin [--store DIR] COMMAND ...
  DIR is a host path or a DOS path (default C:\CORVANE).
commands:
  create [--defaults]                  a new empty store; --defaults adds dataset MAIN,
                                       group STAF, you as system manager, applications TEXT and VIEWER
  dataset add NAME [DESCRIPTION]       dataset list
  group add CODE NAME                  group list
  user add CODE LOGIN GROUP [--manager] [--name FULLNAME] [--dataset NAME]
  user list
  app add CODE ordinary|marklist COMMAND [--ext EXTENSION] [--description TEXT]
  app list
  import DATASET PATH... [--author USER] [--app CODE] [--keywords WORDS]
                                       files, or directories with everything below them
  search profile [--dataset NAME] [--name PATTERN] [--keywords WORDS] [--author USER] [--app CODE]
  search text [--dataset NAME] QUERY
  export NUMBER TARGETFILE [--version N]
)";

struct Failure {
    std::string text;
};

[[noreturn]] void fail(const std::string& text)
{
    throw Failure{text};
}

// Arguments split into positional words and --options (with a value unless
// the option is one of the flags).
struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::string> options;

    Args(const std::vector<std::string>& all, const std::vector<std::string>& flags)
    {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string& a = all[i];
            if (a.rfind("--", 0) != 0) {
                words.push_back(a);
                continue;
            }
            const std::string name = a.substr(2);
            if (std::find(flags.begin(), flags.end(), name) != flags.end())
                options[name] = "1";
            else if (i + 1 < all.size())
                options[name] = all[++i];
            else
                fail("option " + a + " needs a value");
        }
    }
    std::string option(const std::string& name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    void allow(const std::vector<std::string>& names) const
    {
        for (const auto& [name, value] : options)
            if (std::find(names.begin(), names.end(), name) == names.end())
                fail("unknown option --" + name);
    }
    void count(std::size_t least, std::size_t most) const
    {
        if (words.size() < least || words.size() > most)
            fail("wrong number of arguments (see dmsadmin --help)");
    }
};

class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), tty_(isatty(STDERR_FILENO)) {}
    void step(std::size_t done)
    {
        if (!tty_ || total_ == 0)
            return;
        const int width = 40;
        const int filled = static_cast<int>(done * width / total_);
        std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), ' ').c_str(), done, total_);
        if (done == total_)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    std::size_t total_;
    bool tty_;
};

void printHits(const std::vector<cvstore::Hit>& hits)
{
    for (const auto& h : hits)
        std::cout << h.number << '\t' << h.dataset << '\t' << h.name << '\n';
    std::cerr << hits.size() << (hits.size() == 1 ? " document\n" : " documents\n");
}

std::vector<std::string> collectFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> files;
    for (const auto& p : paths) {
        const QFileInfo info(QString::fromStdString(p));
        if (info.isFile())
            files.push_back(info.absoluteFilePath().toStdString());
        else if (info.isDir()) {
            QDirIterator it(info.absoluteFilePath(), QDir::Files, QDirIterator::Subdirectories);
            std::vector<std::string> found;
            while (it.hasNext())
                found.push_back(it.next().toStdString());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else
            fail("no file or directory " + p);
    }
    return files;
}

std::vector<std::string> datasetList(cvstore::Store& store, const std::string& name)
{
    if (name.empty())
        return {};
    if (!store.dataset(name))
        fail("no dataset " + name);
    return {name};
}

int run(const std::vector<std::string>& argv)
{
    std::vector<std::string> rest = argv;
    std::string storePath = cvcmd::DefaultStore;
    if (rest.size() >= 2 && rest[0] == "--store") {
        storePath = rest[1];
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    if (rest.empty() || rest[0] == "--help" || rest[0] == "-h") {
        std::cout << usage;
        return rest.empty() ? 2 : 0;
    }
    if (storePath.size() > cvcmd::MaxLength)
        fail("the store path is too long");
    const auto dir = cvcmd::hostPath(storePath);
    if (!dir)
        fail("cannot find the store directory " + storePath);
    const std::string command = rest[0];
    const std::string sub = rest.size() > 1 ? rest[1] : std::string();
    const bool exists = QFileInfo::exists(QString::fromStdString(*dir + "/corvane.db"));

    if (command == "create") {
        const Args a({rest.begin() + 1, rest.end()}, {"defaults"});
        a.allow({"defaults"});
        a.count(0, 0);
        if (exists)
            fail("a store exists already in " + *dir);
        cvstore::Store store(*dir, true);
        if (!a.option("defaults").empty())
            cvstore::populateDefaults(store, cvdlg::currentLogin());
        std::cout << "store created in " << *dir << '\n';
        return 0;
    }
    if (!exists)
        fail("no store in " + *dir + " (make one with: dmsadmin --store DIR create)");
    cvstore::Store store(*dir, false);
    const Args a({rest.begin() + (rest.size() > 1 ? 2 : 1), rest.end()}, {"manager"});

    if (command == "dataset" && sub == "add") {
        a.allow({});
        a.count(1, 2);
        store.addDataset(a.words[0], a.words.size() > 1 ? a.words[1] : std::string());
    } else if (command == "dataset" && sub == "list") {
        a.allow({});
        a.count(0, 0);
        for (const auto& d : store.datasets())
            std::cout << d.name << '\t' << d.count << '\t' << d.description << '\n';
    } else if (command == "group" && sub == "add") {
        a.allow({});
        a.count(2, 2);
        store.addGroup({a.words[0], a.words[1]});
    } else if (command == "group" && sub == "list") {
        a.allow({});
        a.count(0, 0);
        for (const auto& g : store.groups())
            std::cout << g.code << '\t' << g.name << '\n';
    } else if (command == "user" && sub == "add") {
        a.allow({"manager", "name", "dataset"});
        a.count(3, 3);
        bool groupKnown = false;
        for (const auto& g : store.groups())
            groupKnown |= QString::fromStdString(g.code).compare(QString::fromStdString(a.words[2]),
                                                                 Qt::CaseInsensitive) == 0;
        if (!groupKnown)
            fail("no group " + a.words[2]);
        store.addUser({a.words[0], a.words[1], a.option("name"), a.words[2], !a.option("manager").empty(),
                       a.option("dataset")});
    } else if (command == "user" && sub == "list") {
        a.allow({});
        a.count(0, 0);
        for (const auto& u : store.users())
            std::cout << u.code << '\t' << u.login << '\t' << u.group << '\t' << (u.manager ? "manager" : "-") << '\t'
                      << u.fullName << '\n';
    } else if (command == "app" && sub == "add") {
        a.allow({"ext", "description"});
        a.count(3, 3);
        const std::string& kind = a.words[1];
        const char* cls = kind == "ordinary" ? cvrec::OrdinaryClass
                          : kind == "marklist" ? cvrec::MarkListClass
                                               : nullptr;
        if (!cls)
            fail("an application is ordinary or marklist");
        store.addApplication({a.words[0], cls, a.option("description"), a.words[2], a.option("ext")});
    } else if (command == "app" && sub == "list") {
        a.allow({});
        a.count(0, 0);
        for (const auto& app : store.applications())
            std::cout << app.code << '\t' << app.appClass << '\t' << app.extension << '\t' << app.command << '\t'
                      << app.description << '\n';
    } else if (command == "import") {
        const Args all({rest.begin() + 1, rest.end()}, {});
        all.allow({"author", "app", "keywords"});
        if (all.words.size() < 2)
            fail("import needs a dataset and at least one file or directory");
        if (!store.dataset(all.words[0]))
            fail("no dataset " + all.words[0]);
        std::string author = all.option("author");
        if (author.empty()) {
            const auto me = store.userByLogin(cvdlg::currentLogin());
            if (!me)
                fail("you are not a user of this store: name one with --author");
            author = me->code;
        } else if (!store.userByCode(author))
            fail("no user " + author);
        const auto files = collectFiles({all.words.begin() + 1, all.words.end()});
        Progress progress(files.size());
        const std::size_t done =
            cvstore::importFiles(store, {all.words[0], author, all.option("app"), all.option("keywords")}, files,
                                 [&](std::size_t n) { progress.step(n); });
        std::cout << done << (done == 1 ? " document" : " documents") << " imported\n";
    } else if (command == "search" && sub == "profile") {
        a.allow({"dataset", "name", "keywords", "author", "app"});
        a.count(0, 0);
        cvstore::ProfileQuery q;
        q.namePattern = a.option("name");
        q.keywords = a.option("keywords");
        q.author = a.option("author");
        q.app = a.option("app");
        printHits(store.searchProfiles(q, datasetList(store, a.option("dataset")), 1000));
    } else if (command == "search" && sub == "text") {
        a.allow({"dataset"});
        a.count(1, 1);
        if (a.words[0].size() > CV_FULLTEXT_SIZE - 1)
            fail("the query is longer than 224 characters");
        const auto match = cvcrit::parseFullText(a.words[0]);
        if (!match)
            fail("the query has no word to look for, or an unclosed quote");
        printHits(store.searchText(*match, datasetList(store, a.option("dataset")), 1000));
    } else if (command == "export") {
        const Args all({rest.begin() + 1, rest.end()}, {});
        all.allow({"version"});
        all.count(2, 2);
        bool ok = false;
        const int number = QString::fromStdString(all.words[0]).toInt(&ok);
        const auto p = ok ? store.profile(number) : std::nullopt;
        if (!p)
            fail("no document " + all.words[0]);
        const auto versions = store.versions(p->id);
        if (versions.empty())
            fail("document " + all.words[0] + " has no file");
        const cvstore::Version* v = &versions.back();
        if (const std::string want = all.option("version"); !want.empty()) {
            v = nullptr;
            for (const auto& each : versions)
                if (std::to_string(each.number) == want)
                    v = &each;
            if (!v)
                fail("document " + all.words[0] + " has no version " + want);
        }
        if (QFileInfo::exists(QString::fromStdString(all.words[1])))
            fail("will not overwrite " + all.words[1]);
        if (!cvstore::copyFile(v->path, all.words[1]))
            fail("cannot write " + all.words[1]);
    } else
        fail("unknown command " + command + (sub.empty() ? "" : " " + sub) + " (see dmsadmin --help)");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const Failure& f) {
        std::cerr << "dmsadmin: " << f.text << '\n';
    } catch (const std::exception& e) {
        std::cerr << "dmsadmin: " << e.what() << '\n';
    }
    return 1;
}
