// Document operations on a folder window's selection: once directly for one
// selected document, and through a confirmation dialog, document by
// document, for several; the operations themselves; the copy dialog.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <cstdint>

class cvIconWindow;
class cvSelectArray;
class cvVisibleIcon;

// One operation on one document icon; the text is the user's current
// dataset, or for copying the target dataset.
using cvDocOperation = void (*)(cvVisibleIcon* icon, const cvText& argument);

// Runs operation on the documents selected in window (prompt: the caption
// of the confirmation dialog); copy set asks for the target dataset first.
void cvDoMultiple(cvIconWindow* window, const char* prompt, cvDocOperation operation, int copy);

// The confirmation dialog of a run over several documents.
class cvMultSelect : public TDialog {
public:
    cvMultSelect(TWindow* parent, const char* caption, cvDocOperation operation, cvSelectArray& selection,
                 const cvText& argument);

    void SetupWindow() override;
    const TResponseTable& GetResponseTable() const override;
    void YesOne(TMessage& msg);
    void YesToAll(TMessage& msg);
    void NoOne(TMessage& msg);

    // The run: 1 while it covers several documents; its window; the index
    // of the document asked about and the selection's size.
    static std::int16_t aremultdocs;
    static cvIconWindow* parenwindow;
    static std::int16_t PosCurrent;
    static std::int16_t ArrTotal;

private:
    void RunCurrent();
    // Moves on; closes at the end, else shows the next name.
    void Advance();
    void ShowName();

    cvText caption;
    cvDocOperation operation;
    cvSelectArray& selection;
    cvText argument;
};

// Picks the dataset a profile is copied into; OK stores it in target.
class cvCopyDialog : public TDialog {
public:
    cvCopyDialog(TWindow* parent, cvText& target);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void CopyHelp(TMessage& msg);

private:
    cvText& target;
    TComboBox* datasets;
};

// The operations of the document commands.
void cvRetrieveDoc(cvVisibleIcon* icon, const cvText& argument);
void cvPreviewDoc(cvVisibleIcon* icon, const cvText& argument);
void cvChangePro(cvVisibleIcon* icon, const cvText& argument);
void cvCopyPro(cvVisibleIcon* icon, const cvText& argument);
void cvDeleteDoc(cvVisibleIcon* icon, const cvText& argument);
void cvCheckIn(cvVisibleIcon* icon, const cvText& argument);
void cvCheckOut(cvVisibleIcon* icon, const cvText& argument);
void cvComment(cvVisibleIcon* icon, const cvText& argument);
void cvAddInfo(cvVisibleIcon* icon, const cvText& argument);
void cvVersCtrl(cvVisibleIcon* icon, const cvText& argument);
