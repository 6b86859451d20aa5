/*
 * Builds the texts a run shows the user: status lines that name a step's game file in capitals,
 * the translator's note with the contact address the build sets, and two fixed notices.
 */
#include "RunTexts.h"

#ifndef VORNA_TRANSLATOR_EMAIL
#error "VORNA_TRANSLATOR_EMAIL is set by the build"
#endif

namespace install {
namespace {

// The game file's name as the status line shows it, in capitals (its names are ASCII).
std::string Capitals(const char* name) {
    std::string capitals(name);
    // Only ASCII lowercase letters shift to capitals and every other byte stays as it is, so
    // "vorna.dat" becomes "VORNA.DAT".
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return capitals;
}

}  // namespace

std::string StepStatus(const translation::Step& step) {
    return "Upravuji soubor " + Capitals(step.gameFile);
}

std::string RestoreStatus(const translation::Step& step) {
    return "Obnovuji soubor " + Capitals(step.gameFile);
}

std::string TranslatorNote() {
    // Starting from std::string makes each later + and '\r' append to a string rather than add to
    // a pointer. The address macro joins the literal before it at compile time, so the build must
    // define it as a string literal.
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

const char* const kNotGameFolderNotice =
    "Zde neni adresar hry, nebo je nekompletni. Zmente, prosim, cestu ke hre, nebo ji "
    "reinstalujte.";

const char* const kNoBackupNotice =
    "V adresari hry neni zaloha puvodnich souboru: neni co obnovit, nic se nezmenilo.";

}  // namespace install
