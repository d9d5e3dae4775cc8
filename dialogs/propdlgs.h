// The property dialogs of documents, searches, services and applications,
// run modally over the owner window. Each answers 0 when the user confirmed
// with OK (the object then holds the new values) and -1 otherwise.
#pragma once

class TWindow;
class cvDocumentIcon;
class cvSearchIcon;
class cvServiceIcon;
class cvUserAppIcon;

int cvDocumentProperties(TWindow* owner, cvDocumentIcon& document);
int cvSearchProperties(TWindow* owner, cvSearchIcon& search);
int cvServiceProperties(TWindow* owner, cvServiceIcon& service);
int cvApplicationProperties(TWindow* owner, cvUserAppIcon& application);
