// The DDE client calls of the Program Manager item, until the platform's
// DDE client is there: the same names and contracts, and no server ever
// answers (DdeInitialize fails), so no item is made.
#pragma once

#include "platform/win/windef.h"

struct HSZ__;
using HSZ = HSZ__*;
struct HCONV__;
using HCONV = HCONV__*;
struct HDDEDATA__;
using HDDEDATA = HDDEDATA__*;
using LPBYTE = unsigned char*;
using PFNCALLBACK = HDDEDATA (*)(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD);
struct CONVCONTEXT;

constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr int CP_WINANSI = 1004;
constexpr UINT CF_TEXT = 1;
constexpr UINT XTYP_EXECUTE = 0x4050;

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ handle);
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, CONVCONTEXT* context);
BOOL DdeDisconnect(HCONV conversation);
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result);
