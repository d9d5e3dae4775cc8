// Control ids of the access rights dialogs; included by their resource
// script too.
#ifndef PAPERDESK_ACCESS_ACCESSIDS_H
#define PAPERDESK_ACCESS_ACCESSIDS_H

#define IDC_GROUPLABEL 101
#define IDC_GROUPLIST 102
#define IDC_GROUPDESCRIPTION 103
#define IDC_RIGHTSLABEL 104
#define IDC_RIGHTSLIST 105
#define IDC_CLOSE 106
#define IDC_SAVERIGHTS 107
#define IDC_USEDEFAULT 108
#define IDC_COPYRIGHTS 109
#define IDC_RESTORE 110
#define IDC_NONE 111
#define IDC_ALL 112
#define IDC_RIGHTSHELP 113
#define IDC_VIEWASGROUP 114

#define IDC_COPYLIST 120
#define IDC_COPYHELP 121

#define IDC_PREVIEWTEXT 130

#endif
