// Templates of the look dialogs. Plain #defines: the resource scripts
// include this header.
#ifndef PAPERDESK_LOOK_LOOKDLG_IDS_H
#define PAPERDESK_LOOK_LOOKDLG_IDS_H

#define IDD_CHANGEICON 550

#endif
