// Control ids of the multi-document dialogs; included by their resource
// script too.
#ifndef PAPERDESK_DMS_MULTSEL_IDS_H
#define PAPERDESK_DMS_MULTSEL_IDS_H

#define IDC_MULT_YES 1314
#define IDC_MULT_YESTOALL 1315
#define IDC_MULT_NO 1316
#define IDC_MULT_NAME 1317

#define IDC_COPY_DATASETS 101
#define IDC_COPY_LABEL 103
#define IDC_COPY_HELP 104

#endif
