#include "Unit1.h"

#include "Application.h"
#include "FolderAccess.h"
#include "GameFinder.h"
#include "Installer.h"
#include "RunTexts.h"
#include "Unit2.h"
#include "WindowObserver.h"

std::string GamePath;
TForm1* Form1 = nullptr;

namespace {

// How long the finder may look; an answer after that is not waited for.
constexpr std::chrono::milliseconds kGameSearchLimit{2000};

// The search whose answer is wanted; an answer of another is dropped. The window's thread only.
unsigned wantedGameSearch = 0;

}  // namespace

TForm1::TForm1(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("Form1");
    // "Instalace češtiny do Tessmir: Vorna" in code page 1250.
    SetCaption(
        "Instalace \xE8"
        "e\x9Atiny do Tessmir: Vorna");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetPosition(vcl::TPosition::ScreenCenter);
    SetClientSize(469, 135);

    GroupBox2 = vcl::CreateControl<vcl::TGroupBox>(this, this, "GroupBox2", 0, 0, 465, 129);
    GroupBox2->SetCaption("Install");
    GroupBox2->SetTabOrder(0);

    Button5 = vcl::CreateControl<vcl::TButton>(this, GroupBox2, "Button5", 192, 64, 75, 25);
    Button5->SetCaption("Start");
    Button5->SetTabOrder(0);
    Button5->OnClick = [this](vcl::TObject* sender) { Button5Click(sender); };

    Label1 = vcl::CreateControl<vcl::TLabel>(this, GroupBox2, "Label1", 72, 40, 140, 13);
    Label1->SetCaption("Vyberte, prosim, cestu ke hre.");

    Button6 = vcl::CreateControl<vcl::TButton>(this, GroupBox2, "Button6", 320, 64, 75, 25);
    Button6->SetCaption("Zavrit");
    Button6->SetTabOrder(1);
    Button6->OnClick = [this](vcl::TObject* sender) { Button6Click(sender); };

    ProgressBar1 =
        vcl::CreateControl<vcl::TProgressBar>(this, GroupBox2, "ProgressBar1", 8, 104, 441, 17);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetTabOrder(2);

    Label2 = vcl::CreateControl<vcl::TLabel>(this, GroupBox2, "Label2", 32, 40, 28, 13);
    Label2->SetCaption("Akce:");

    Label3 = vcl::CreateControl<vcl::TLabel>(this, GroupBox2, "Label3", 32, 24, 30, 13);
    Label3->SetCaption("Cesta:");

    // Designed with the default game folder, as this system names it.
    Label4 = vcl::CreateControl<vcl::TLabel>(this, GroupBox2, "Label4", 72, 24, 45, 13);
    Label4->SetFileNameCaption(install::DefaultGameFolder());

    Button1 = vcl::CreateControl<vcl::TButton>(this, GroupBox2, "Button1", 72, 64, 75, 25);
    Button1->SetCaption("Zmenit cestu");
    Button1->SetTabOrder(3);
    Button1->OnClick = [this](vcl::TObject* sender) { Button1Click(sender); };

    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
}

TForm1::~TForm1() {
    DropGameSearch();
}

void TForm1::Button5Click(vcl::TObject*) {
    DropGameSearch();
    if (!install::IsGameFolder(GamePath)) {
        vcl::ShowMessage(install::kNotGameFolderNotice);
        return;
    }
    // The translation checks itself before the note: a damaged download stops here.
    const install::RunInputs folders = install::InputsOfThisProgram(GamePath);
    // A folder the program may not create files in stops here, before the note: the program
    // started again as an administrator takes over, or the error names the folder.
    if (install::CheckGameFolderAccess(GamePath, startedElevated_, true) ==
        install::FolderVerdict::AskToElevate) {
        if (vcl::AskYesNo(install::ElevationQuestion(GamePath)) &&
            install::StartElevatedWindow(GamePath)) {
            // One window for the folder: the new one.
            Close();
        }
        return;
    }
    vcl::ShowMessage(install::TranslatorNote());

    WindowObserver observer(*this, *Label1, *ProgressBar1);
    install::Install(folders, observer);

    Label1->SetCaption("Hotovo");
    ProgressBar1->SetMax(100);
    ProgressBar1->SetPosition(100);
    Button5->SetEnabled(false);
}

void TForm1::OpenStartedElevated(const std::string& gameFolder) {
    // The player chose the folder in the first window: no search replaces it, and the chooser
    // opens there.
    DropGameSearch();
    startedElevated_ = true;
    GamePath = gameFolder;
    Label4->SetFileNameCaption(GamePath);
    chooserAtGamePath_ = true;
}

void TForm1::Button6Click(vcl::TObject*) {
    Close();
}

void TForm1::FormCreate(vcl::TObject*) {
    GamePath = install::DefaultGameFolder();
    if (!find::HoldsGame(GamePath)) {
        // Queued: it runs from the event loop, once the window is shown.
        vcl::QueueCall([this, search = ++wantedGameSearch] {
            if (search == wantedGameSearch) {
                StartGameSearch();
            }
        });
    }
}

void TForm1::StartGameSearch() {
    const unsigned search = wantedGameSearch;
    find::FindGamesInBackground(kGameSearchLimit,
                                [this, search](std::vector<find::FoundGame> found) {
                                    vcl::QueueCall([this, search, found = std::move(found)] {
                                        // A form that is gone dropped its search first.
                                        if (search == wantedGameSearch) {
                                            GameSearchAnswered(found);
                                        }
                                    });
                                });
}

void TForm1::GameSearchAnswered(const std::vector<find::FoundGame>& found) {
    if (found.empty()) {
        return;
    }
    GamePath = found.front().folder;
    Label4->SetFileNameCaption(GamePath);
    Label1->SetCaption(std::string("Hra nalezena (") + find::SourceName(found.front().source) +
                       ").");
    chooserAtGamePath_ = true;
}

void TForm1::DropGameSearch() {
    ++wantedGameSearch;
}

void TForm1::Button1Click(vcl::TObject*) {
    DropGameSearch();
    if (chooserAtGamePath_) {
        chooserAtGamePath_ = false;
        try {
            Form2->DirectoryListBox1->SetDirectory(GamePath);
        } catch (const std::runtime_error&) {
            // Gone meanwhile: the chooser opens where it was.
        }
    }
    if (Form2->ShowModal() == vcl::mrOk) {
        GamePath = install::AsGameFolder(Form2->DirectoryListBox1->Directory());
    }
    Label4->SetFileNameCaption(GamePath);
}
