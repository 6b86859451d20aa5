#include "RunTexts.h"

#include "InstallSteps.h"
#include "Messages.h"

#ifndef VORNA_TRANSLATOR_EMAIL
#error "VORNA_TRANSLATOR_EMAIL is set by the build"
#endif

namespace install {

std::string TranslatorNote() {
    return std::string("Ahoj, mam jenom par poznamek, nez se pustime do instalace.") + '\r' +
           "Cestina je temer sest let stara a podle toho take vypada.Neni tam diakritika a take "
           "terminologie a preklad nekterych nazvu kouzel se zcela neshoduje s dilem tretim. "
           "Nicmene alespon s dilem druhym se cestine shodovat bude (jeste kontroluji poslednich "
           "par souboru)." +
           '\r' +
           "Jsou prelozeny i odpovedi na otazky, nekde jsou i jine hadanky.Jakekoliv pripominky "
           "ci navrhy posilejte na adresu " VORNA_TRANSLATOR_EMAIL +
           '\r' + "Preji mnoho uspechu v prvnim dilu teto vynikajici trilogie." + '\r' + '\r' +
           "              Tvilsander";
}

const char* const kNotGameFolderNotice = messages::Text(messages::Id::NotGameFolder);

const char* const kNoBackupNotice = messages::Text(messages::Id::NoBackupNotice);

std::vector<std::string> ShownMessages() {
    std::vector<std::string> shown;
    for (const messages::Message& message : messages::All()) {
        shown.emplace_back(message.text);
    }
    for (const Step& step : Steps()) {
        shown.emplace_back(step.status);
        shown.emplace_back(step.restoreStatus);
    }
    return shown;
}

}  // namespace install
