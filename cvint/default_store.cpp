/*
 * Seeds an empty store with a first dataset, group, user and two applications inside one batch.
 * The user's record is built from a login, whose code and full name are derived here, the name
 * from the account database.
 */
#include "cvint/default_store.h"

#include "cvint/launcher.h"
#include "cvint/records.h"

#include <pwd.h>

#include <cctype>

namespace cvstore {

// "j.smith-2024" gives "JSMITH20"; a login without a letter or digit gives "USER".
std::string userCodeForLogin(const std::string& login)
{
    std::string code;
    for (char c : login)
        if (std::isalnum(static_cast<unsigned char>(c)) && code.size() < 8)
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code.empty() ? std::string("USER") : code;
}

std::string fullNameOfLogin(const std::string& login)
{
    const passwd* pw = getpwnam(login.c_str());
    if (!pw || !pw->pw_gecos)
        return {};
    std::string gecos = pw->pw_gecos;
    // The name ends at the first comma; without one, find() gives npos and the whole field stays.
    gecos = gecos.substr(0, gecos.find(','));
    return gecos.substr(0, 41);
}

bool populateDefaults(DocumentStore& store, const std::string& login)
{
    DocumentStore::Batch tx(store);
    // One dataset or one user is enough to refuse, and the batch then ends uncommitted.
    if (!store.datasets().empty() || !store.users().empty())
        return false;
    store.addDataset("MAIN", "Main dataset");
    store.addGroup(Group{"STAF", "Staff"});
    store.addUser(User{userCodeForLogin(login), login, fullNameOfLogin(login), "STAF", true, "MAIN"});
    store.addApplication(Application{"TEXT", cvrec::OrdinaryClass, "Text editor",
                                     cvlaunch::firstInstalled({"xdg-open", "gedit", "kwrite", "mousepad", "xed"}),
                                     "txt"});
    store.addApplication(Application{"VIEWER", cvrec::OrdinaryClass, "Document viewer",
                                     cvlaunch::firstInstalled({"xdg-open", "evince", "okular", "qpdfview"}), "pdf"});
    tx.commit();
    return true;
}

}  // namespace cvstore
