/*
 * Answers each DDE client call with a fixed failure: DdeInitialize zeroes the caller's instance
 * and reports a system error, and the others return null or FALSE whatever they are given.
 */
#include "core/ddeml_interim.h"

namespace {
constexpr UINT DMLERR_SYS_ERROR = 0x400f;
}

UINT DdeInitialize(DWORD* instance, PFNCALLBACK, DWORD, DWORD)
{
    if (instance != nullptr)
        *instance = 0;
    return DMLERR_SYS_ERROR;
}
BOOL DdeUninitialize(DWORD) { return FALSE; }
HSZ DdeCreateStringHandle(DWORD, LPCSTR, int) { return nullptr; }
BOOL DdeFreeStringHandle(DWORD, HSZ) { return FALSE; }
HCONV DdeConnect(DWORD, HSZ, HSZ, CONVCONTEXT*) { return nullptr; }
BOOL DdeDisconnect(HCONV) { return FALSE; }
HDDEDATA DdeClientTransaction(LPBYTE, DWORD, HCONV, HSZ, UINT, UINT, DWORD, DWORD*) { return nullptr; }
