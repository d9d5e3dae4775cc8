// DDEML, client side: instances, string handles, conversations and execute
// transactions. The only server is built in: "PROGMAN", a Program Manager
// that carries out its group and item commands as freedesktop menu entries
// (see progman.h). Transactions are synchronous; data handles, advise loops
// and servers of the program's own are not offered.
//
// The built-in server is switched off by PAPERDESK_PROGMAN=off (also "0",
// "no", "false"); it is also absent when the user's XDG data directory
// cannot be written. Either way no conversation opens: DdeConnect returns 0
// with DMLERR_NO_CONV_ESTABLISHED.
#pragma once

#include "platform/win/windef.h"

struct HSZ__;
using HSZ = HSZ__*;
struct HCONV__;
using HCONV = HCONV__*;
struct HDDEDATA__;
using HDDEDATA = HDDEDATA__*;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 DWORD data1, DWORD data2);

// What a conversation asks for (accepted and not looked at).
struct CONVCONTEXT {
    UINT cb = sizeof(CONVCONTEXT);
    UINT wFlags = 0;
    UINT wCountryID = 0;
    int iCodePage = 0;
    DWORD dwLangID = 0;
    DWORD dwSecurity = 0;
};

constexpr DWORD APPCLASS_STANDARD = 0x00000000;
constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD APPCMD_FILTERINITS = 0x00000020;

constexpr int CP_WINANSI = 1004;

constexpr UINT CF_TEXT = 1;

constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr UINT XTYP_POKE = 0x4090;
constexpr UINT XTYP_REQUEST = 0x20B0;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

constexpr DWORD DDE_FACK = 0x8000;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;

// Opens a client instance: *instance must be 0 and gets the new id. Only
// client instances (APPCMD_CLIENTONLY) are offered; anything else gives
// DMLERR_DLL_USAGE. The callback may be null; it is never called.
UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
// Ends an instance with its conversations and string handles.
BOOL DdeUninitialize(DWORD instance);
// The instance's last error, which is then cleared; DMLERR_DLL_NOT_INITIALIZED
// for an unknown instance.
UINT DdeGetLastError(DWORD instance);

// A string handle of the instance (CP_WINANSI only); equal texts without
// regard to case give the same handle, counted once per creation.
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);

// A conversation with the server named by service on topic (either null:
// any); 0 when no server answers.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, CONVCONTEXT* context);
BOOL DdeDisconnect(HCONV conv);

// XTYP_EXECUTE only: data holds the command text (length bytes, the text
// ending at the first zero). Non-zero when the server carried it out, with
// DDE_FACK in *result when result is given; 0 with DMLERR_NOTPROCESSED when
// it refused, DMLERR_INVALIDPARAMETER for other transactions, asynchronous
// ones or bad arguments.
HDDEDATA DdeClientTransaction(const void* data, DWORD length, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result);
