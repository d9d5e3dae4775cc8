// A caption painter answering for one look, as the object base does.
#pragma once

#include "look/cvicoinf.h"
#include "look/cvtxtdsp.h"
#include "look/facelayout.h"

class LookPainter : public cvTextDisplay {
public:
    explicit LookPainter(const cvIconInfo& look) : look_(look) {}
    void GtCallingAtt(cvTextAtt& atts) override { atts.StTextAtts(look_); }
    POINT GtTextDimensions(int orientation) override { return cvFaceTextArea(look_, orientation); }

private:
    const cvIconInfo& look_;
};
