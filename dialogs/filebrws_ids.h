// The browser's templates and controls, the same in both programs'
// resources. Plain #defines: the resource scripts include this header.
#ifndef PAPERDESK_DIALOGS_FILEBRWS_IDS_H
#define PAPERDESK_DIALOGS_FILEBRWS_IDS_H

#define IDD_BROWSEFILES 32515
#define IDD_BROWSEDIRS 32516
#define IDC_BROWSENAME 4095
#define IDC_BROWSECURDIR 4094
#define IDC_BROWSEFILES 4093
#define IDC_BROWSEDIRS 4092

#endif
