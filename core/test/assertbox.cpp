// Test dialog library: answers with the code in WQTEST_ASSERTBOX_ANSWER (default -1, "showed
// nothing") and keeps the last record and caption it was given.
#include <cstdlib>
#include <string>

namespace
{
std::string gblLastRecord;
std::string gblLastCaption;
} // namespace

extern "C" int WQAssertBox(const char* prmRecordP, const char* prmCaptionP)
{
    gblLastRecord = prmRecordP != nullptr ? prmRecordP : "";
    gblLastCaption = prmCaptionP != nullptr ? prmCaptionP : "";
    const char* answerP = std::getenv("WQTEST_ASSERTBOX_ANSWER");
    return answerP != nullptr ? std::atoi(answerP) : -1;
}

extern "C" const char* WQTestLastRecord()
{
    return gblLastRecord.c_str();
}
extern "C" const char* WQTestLastCaption()
{
    return gblLastCaption.c_str();
}
