/*
 * Lets a DDE client send commands to Program Manager, the only server that answers here, and has
 * them carried out through pdwin::Bridge. A client calls DdeInitialize for an instance id, makes
 * string handles under it, connects with them and then sends XTYP_EXECUTE transactions over the
 * conversation. One static State holds everything: an instance owns its strings and lists its
 * conversations, while the conversation objects belong to State. Ending a conversation or an
 * instance therefore has to keep both places in step. Errors are stored per instance until
 * DdeGetLastError reads them.
 */
#include "platform/win/ddeml.h"

#include "platform/win/progman.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct StringHandle {
    std::string text;
    // Counts how many DdeCreateStringHandle calls returned this entry; the matching number of
    // frees removes it.
    int uses = 0;
};

struct Conversation {
    // The owner is kept as an id and looked up with Find, so no pointer to an Instance is stored.
    DWORD instance = 0;
    pdwin::Bridge server;
};

struct Instance {
    UINT lastError = DMLERR_NO_ERROR;
    std::map<std::uintptr_t, StringHandle> strings;
    std::vector<HCONV> conversations;
};

struct State {
    std::map<DWORD, Instance> instances;
    std::map<HCONV, std::unique_ptr<Conversation>> conversations;
    // Ids start at 1 because DdeInitialize reads 0 as a request for a new instance. String keys
    // also start at 1, so that no valid handle is null.
    DWORD nextInstance = 1;
    std::uintptr_t nextString = 1;
};

State& state()
{
    static State s;
    return s;
}

Instance* Find(DWORD id)
{
    auto it = state().instances.find(id);
    return it == state().instances.end() ? nullptr : &it->second;
}

// Compares without regard to case, so "Progman" matches "PROGMAN". The lengths must be compared
// first, since std::equal reads as many characters from b as a has. The casts matter because
// toupper is undefined for negative char values.
bool SameText(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The text of a string handle; nothing for an unknown one.
const std::string* TextOf(Instance& inst, HSZ hsz)
{
    auto it = inst.strings.find(reinterpret_cast<std::uintptr_t>(hsz));
    return it == inst.strings.end() ? nullptr : &it->second.text;
}

UINT Fail(Instance& inst, UINT error)
{
    inst.lastError = error;
    return error;
}

} // namespace

UINT DdeInitialize(DWORD* instance, PFNCALLBACK, DWORD command, DWORD)
{
    if (!instance)
        return DMLERR_INVALIDPARAMETER;
    // A nonzero id asks to initialise again: an existing instance is left unchanged, and an
    // unknown id is refused.
    if (*instance != 0)
        return Find(*instance) ? DMLERR_NO_ERROR : DMLERR_INVALIDPARAMETER;
    // Only clients are supported, and the callback is not used.
    if (!(command & APPCMD_CLIENTONLY))
        return DMLERR_DLL_USAGE;
    State& s = state();
    const DWORD id = s.nextInstance++;
    s.instances.emplace(id, Instance{});
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance)
{
    Instance* inst = Find(instance);
    if (!inst)
        return FALSE;
    // Erases straight from State's map instead of calling DdeDisconnect, which would remove
    // entries from the very list this loop is walking. The strings go with the instance.
    for (HCONV c : inst->conversations)
        state().conversations.erase(c);
    state().instances.erase(instance);
    return TRUE;
}

UINT DdeGetLastError(DWORD instance)
{
    Instance* inst = Find(instance);
    if (!inst)
        return DMLERR_DLL_NOT_INITIALIZED;
    // Reading clears the error, so a second call in a row returns DMLERR_NO_ERROR.
    return std::exchange(inst->lastError, DMLERR_NO_ERROR);
}

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage)
{
    Instance* inst = Find(instance);
    if (!inst)
        return nullptr;
    if (!text || !*text || codePage != CP_WINANSI) {
        Fail(*inst, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    // Texts that differ only in case share one handle, which keeps the first spelling. Creating
    // "Progman" and then "PROGMAN" returns the same handle with uses at 2, and it takes two frees
    // to remove it.
    for (auto& [key, handle] : inst->strings) {
        if (SameText(handle.text, text)) {
            ++handle.uses;
            return reinterpret_cast<HSZ>(key);
        }
    }
    // The counter is shared by all instances, so a handle made by one is not found among the
    // strings of another.
    const std::uintptr_t key = state().nextString++;
    inst->strings.emplace(key, StringHandle{text, 1});
    return reinterpret_cast<HSZ>(key);
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz)
{
    Instance* inst = Find(instance);
    if (!inst)
        return FALSE;
    auto it = inst->strings.find(reinterpret_cast<std::uintptr_t>(hsz));
    if (it == inst->strings.end()) {
        Fail(*inst, DMLERR_INVALIDPARAMETER);
        return FALSE;
    }
    if (--it->second.uses == 0)
        inst->strings.erase(it);
    return TRUE;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, CONVCONTEXT*)
{
    Instance* inst = Find(instance);
    if (!inst)
        return nullptr;
    const std::string* serviceText = service ? TextOf(*inst, service) : nullptr;
    const std::string* topicText = topic ? TextOf(*inst, topic) : nullptr;
    // A null service or topic matches any name, while a handle that is not in this instance's
    // table is an error. Both give a null text, so the handle itself has to be checked too.
    if ((service && !serviceText) || (topic && !topicText)) {
        Fail(*inst, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    // Program Manager answers on its own name as service and topic.
    const bool progman = (!serviceText || SameText(*serviceText, "PROGMAN"))
                         && (!topicText || SameText(*topicText, "PROGMAN"));
    if (!progman || !pdwin::Available()) {
        Fail(*inst, DMLERR_NO_CONV_ESTABLISHED);
        return nullptr;
    }
    auto conv = std::make_unique<Conversation>();
    conv->instance = instance;
    // The handle is the object's address, taken before the move into the map. It stays valid
    // because the unique_ptr keeps the object in place until it is erased.
    HCONV handle = reinterpret_cast<HCONV>(conv.get());
    state().conversations.emplace(handle, std::move(conv));
    inst->conversations.push_back(handle);
    return handle;
}

BOOL DdeDisconnect(HCONV conv)
{
    auto it = state().conversations.find(conv);
    if (it == state().conversations.end())
        return FALSE;
    // The instance's list is updated first, because the owner's id is read from the entry that is
    // erased next.
    if (Instance* inst = Find(it->second->instance))
        std::erase(inst->conversations, conv);
    state().conversations.erase(it);
    return TRUE;
}

HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conv, HSZ, UINT, UINT type, DWORD timeout,
                              DWORD* result)
{
    // Cleared before any check, so every failing return leaves 0 there.
    if (result)
        *result = 0;
    auto it = state().conversations.find(conv);
    if (it == state().conversations.end())
        return nullptr;
    Conversation& c = *it->second;
    Instance* inst = Find(c.instance);
    if (!inst)
        return nullptr;
    // A length of -1 would pass a data handle, which this DDEML does not make.
    if (type != XTYP_EXECUTE || timeout == TIMEOUT_ASYNC || !data || length == 0xFFFFFFFF) {
        Fail(*inst, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    const char* bytes = static_cast<const char*>(data);
    // The command ends at the first NUL or at length, whichever comes first. "[Reload()]" sent
    // with its NUL has length 11 and gives n = 10; without a NUL all length bytes are used and
    // none beyond them are read.
    const std::size_t n = static_cast<std::size_t>(std::find(bytes, bytes + length, '\0') - bytes);
    if (!c.server.Execute(std::string_view(bytes, n))) {
        Fail(*inst, DMLERR_NOTPROCESSED);
        return nullptr;
    }
    if (result)
        *result = DDE_FACK;
    // The value 1 only means success. It is not a data handle and refers to nothing that could be
    // read or freed.
    return reinterpret_cast<HDDEDATA>(std::uintptr_t{1});
}
