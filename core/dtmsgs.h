// The desktop's command and private window-message numbers: one number space.
// Menu command N reaches the focus folder window as window message N, so a
// handler is written once per number. Plain #defines, because the resource
// scripts include this header too.
#ifndef PAPERDESK_CORE_DTMSGS_H
#define PAPERDESK_CORE_DTMSGS_H

// File, New
#define CM_NEWSEARCH 1126
#define CM_NEWFOLDER 1127
#define CM_NEWSERVICE 1128
#define CM_NEWAPPLICATION 1129
// File
#define CM_OPEN 1130
#define CM_KEYF7 1131
#define CM_KEYF8 1132
#define CM_REMOVE 1133
#define CM_PROPERTIES 1134
#define CM_DOCUMENTLOOK 1135
#define CM_PRINT 1136
#define CM_EXIT 1137
// File, New Document
#define CM_CREATEPROFILE 1138
#define CM_NEWPROFILESEARCH 1140
#define CM_NEWFULLTEXTSEARCH 1141
#define CM_NEWLASTRESULTS 1142
#define CM_NEWWORKLIST 1143
// Profile
#define CM_PROFILEADD 1144
#define CM_PROFILECHANGE 1145
#define CM_PROFILEDELETE 1146
#define CM_PROFILECOPY 1147
#define CM_GOTOPROFILE 1148
// Document
#define CM_COMMENT 1154
#define CM_ADDITIONALINFO 1155
#define CM_PREVIEW 1156
#define CM_CHECKIN 1157
#define CM_CHECKOUT 1158
#define CM_VERSIONCONTROL 1159
#define CM_CHANGEDATASET 1160
// Search
#define CM_PROFILESEARCH 1165
#define CM_FULLTEXTSEARCH 1166
#define CM_SEARCHSCOPE 1167
#define CM_LASTRESULTS 1168
#define CM_WORKLIST 1169
// Options
#define CM_MENUOFF 1174
#define CM_FOLDERAPPEARANCE 1175
#define CM_RIGHTBUTTON 1176
#define CM_SAVESETTINGS 1178
#define CM_EXITCORVANE 1179
// Setup
#define CM_DEFAULTFORMATS 1184
#define CM_DESKTOPSETTINGS 1185
#define CM_ACCESSRIGHTS 1187
#define CM_ALIASLIST 1189
// Window
#define CM_CASCADE 1194
#define CM_TILE 1195
#define CM_ARRANGE 1196
#define CM_CLOSEALL 1197
#define CM_STRAIGHTEN 1198
#define CM_ALIGN 1199
// Help
#define CM_HELPCONTENTS 1204
#define CM_HELPONHELP 1206
#define CM_ABOUT 1207

// The command range that reaches a folder window's menu handlers.
#define CM_FIRSTCOMMAND 1126
#define CM_LASTCOMMAND 1207

// Keyboard selection moves, sent on with wParam = the same number.
#define CM_KEYUP 1225
#define CM_KEYDOWN 1226
#define CM_KEYLEFT 1227
#define CM_KEYRIGHT 1228
#define CM_KEYSHIFTUP 1229
#define CM_KEYSHIFTDOWN 1230
#define CM_KEYSHIFTLEFT 1231
#define CM_KEYSHIFTRIGHT 1232
#define CM_KEYNEXTWINDOW 1233
#define CM_KEYPREVWINDOW 1234

// Private window messages.
#define DM_SETMAINTITLE 1244
#define DM_CEASESERVICESETUP 1324
#define DM_DROPPEDHERE 1325
#define DM_REALLYCLOSEALL 1326
#define DM_REMOTEDESELECT 1327
#define DM_LOSEFOCUSDESELECT 1328
#define DM_SETNEWFOLDERPTR 1329
#define DM_APPROVEACTIVE 1330
#define DM_REFRESHANICON 1331
#define DM_CREATEAFOLDER 1332
#define DM_REMOTEUPDATECAPTION 1333
#define DM_ACTIVATESPECIFICWINDOW 1334
#define DM_REMOTECALLFOCUS 1335
#define DM_MENUON 1343
#define DM_ADDWINDOWDTL 1344
#define DM_REDRAWALLICONS 1347
#define DM_CANDROPONICONS 1348
#define DM_STARTUP 1524
#define DM_REMOVEALIASICONS 2027

// The version every desktop file is written in.
#define CV_FILEVERSION 400

#endif
