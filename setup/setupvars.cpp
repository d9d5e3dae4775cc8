/*
 * Holds the state that the installer's dialogs and its copy work hand to one another, and can
 * empty it again.
 */
#include "setup/setupvars.h"

std::string driveLoc;
std::string Progtxt, Datatxt, EchoProgtxt, EchoDatatxt, CmdLntxt;
std::string finaldest, Datadest, Icondest;
std::string cvgINSPROG, cvgINSDATA, cvgINSECHOP, cvgINSECHOD, cvgINSCMDLN;
std::int16_t TestContinue = 0;
std::int32_t totalprogs = 0;
std::int32_t disktotal = 0;
std::int16_t Progress = 0;
unsigned cvSetupPause = 2000;

// cvSetupPause is left out, so a pause that was shortened beforehand survives the reset.
void cvResetSetupState()
{
    for (std::string* s : {&driveLoc, &Progtxt, &Datatxt, &EchoProgtxt, &EchoDatatxt, &CmdLntxt, &finaldest,
                           &Datadest, &Icondest, &cvgINSPROG, &cvgINSDATA, &cvgINSECHOP, &cvgINSECHOD, &cvgINSCMDLN})
        s->clear();
    TestContinue = 0;
    totalprogs = 0;
    disktotal = 0;
    Progress = 0;
}
