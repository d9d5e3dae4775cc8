// Controls every object property dialog has besides OK and Cancel. Plain
// #defines: the resource scripts include this header.
#ifndef PAPERDESK_DIALOGS_PROPDLG_IDS_H
#define PAPERDESK_DIALOGS_PROPDLG_IDS_H

#define IDC_PROPDESCRIPTION 103
#define IDC_PROPCHANGEICON 140
#define IDC_PROPHELP 141

#endif
