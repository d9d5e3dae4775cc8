// Command numbers of the alias list window's menu and the control ids of
// the alias list dialogs and the folder properties dialog. Plain #defines:
// the resource scripts include this header.
#ifndef PAPERDESK_ALIAS_ALIASIDS_H
#define PAPERDESK_ALIAS_ALIASIDS_H

// Menu "CVALIASMENU" (besides CM_REMOVE and CM_PROPERTIES).
#define CM_ALIASNEWLIST 2734
#define CM_ALIASOPEN 2735
#define CM_ALIASSAVE 2736
#define CM_ALIASSAVEAS 2737
#define CM_ALIASEXIT 2738
#define CM_ALIASMANAGERS 2746
#define CM_ALIASHELP 2754

// New list / Save as ("cvNewAliasList").
#define IDC_NEWALIASOWNERLABEL 121
#define IDC_NEWALIASOWNER 122
#define IDC_NEWALIASNAMELABEL 123
#define IDC_NEWALIASNAME 124
#define IDC_NEWALIASHELP 125

// Open ("cvEditAlias").
#define IDC_OPENALIASLABEL 130
#define IDC_OPENALIASLIST 131

// Managers ("cvManagerList").
#define IDC_MANAGERSHELP 101
#define IDC_USERSLABEL 102
#define IDC_USERSLIST 103
#define IDC_MANAGERSLABEL 104
#define IDC_MANAGERSLIST 105
#define IDC_ADDMANAGER 106
#define IDC_REMOVEMANAGER 107
#define IDC_MAYCREATE 108
#define IDC_MAYMODIFY 109
#define IDC_MAYDELETE 110

// Alias properties ("AliasProps").
#define IDC_ALIASDESCLABEL 101
#define IDC_ALIASDESC 102
#define IDC_ALIASLISTLABEL 103
#define IDC_ALIASLISTNAME 104
#define IDC_ALIASIDLABEL 105
#define IDC_ALIASID 106
#define IDC_ALIASIMAGE 107
#define IDC_ALIASCHANGEICON 108
#define IDC_ALIASHELP 109
#define IDC_ALIASTYPELABEL 110
#define IDC_ALIASTYPE 111

// Folder properties ("FOLDERPROPS").
#define IDC_FLDRCHANGEICON 101
#define IDC_FLDRDESCLABEL 102
#define IDC_FLDRDESC 103
#define IDC_FLDRIMAGE 104
#define IDC_FLDRSPACING 110
#define IDC_FLDRHORLABEL 111
#define IDC_FLDRHOR 112
#define IDC_FLDRHORSPIN 113
#define IDC_FLDRVERLABEL 115
#define IDC_FLDRVER 116
#define IDC_FLDRVERSPIN 117
#define IDC_FLDRCOLOR 120
#define IDC_FLDRDEFCOLOR 121
#define IDC_FLDRSAMPLE 122
#define IDC_FLDRHELP 123
#define IDC_FLDRSHARELABEL 125
#define IDC_FLDRSHARE 126

// Sent by a double click on the folder colour sample to its dialog.
#define DM_CHANGEBGCOLOR 103

#endif
