// The installer's dialog templates, controls and private messages. Plain
// #defines: the resource script includes this header.
#ifndef PAPERDESK_SETUP_SETUP_IDS_H
#define PAPERDESK_SETUP_SETUP_IDS_H

// Directories dialog "cvSetup_1".
#define IDC_SETUPPROGS 101
#define IDC_SETUPDATA 102
#define IDC_SETUPECHOPROGS 104
#define IDC_SETUPECHODATA 105
#define IDC_SETUPBROWSE 106
#define IDC_SETUPHELP 107
#define IDC_SETUPCONTINUE 109
#define IDC_SETUPCMDLN 110
#define IDC_SETUPPROGSLABEL 120
#define IDC_SETUPDATALABEL 121
#define IDC_SETUPECHOPROGSLABEL 123
#define IDC_SETUPECHODATALABEL 124
#define IDC_SETUPCMDLNLABEL 125
#define IDC_SETUPHINT 130
#define IDC_SETUPPRIMARY 135
#define IDC_SETUPPORTABLE 136

// Progress dialog "ProgressDlg".
#define IDC_PROGRESSBAR 700
#define IDC_PROGRESSDONE 705
#define IDC_PROGRESSDISK 708
#define IDC_PROGRESSLOADING 710
#define IDC_PROGRESSFILE 711

// Report dialog "ShowDlg".
#define IDC_REPORTTEXT 800
#define IDC_REPORTHEADING 801

#endif
