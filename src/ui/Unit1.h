#pragma once

// The main window: the folder shown, the status of the installation run, its progress, and the
// buttons that change the folder, start the run and close the program.

#include <string>
#include <vector>

#include "Form.h"
#include "ProgressBar.h"
#include "StandardControls.h"

// The chosen game folder, always ending in a path separator.
extern std::string GamePath;

namespace find {
struct FoundGame;
}

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* owner);
    ~TForm1() override;
    const char* ClassName() const override { return "TForm1"; }

    vcl::TGroupBox* GroupBox2;        // the frame "Install" around everything below
    vcl::TButton* Button5;            // "Start": the installation run
    vcl::TLabel* Label1;              // the status text: the step under way, then "Hotovo"
    vcl::TButton* Button6;            // "Zavrit": closes the program
    vcl::TProgressBar* ProgressBar1;  // the progress of the step under way
    vcl::TLabel* Label2;              // "Akce:", the status text's heading
    vcl::TLabel* Label3;              // "Cesta:", the game folder's heading
    vcl::TLabel* Label4;              // the game folder
    vcl::TButton* Button1;            // "Zmenit cestu": the folder chooser

    // Opens the window on `gameFolder` (ending in a separator) in the program started again as an
    // administrator for it: its Start never asks for those rights again.
    void OpenStartedElevated(const std::string& gameFolder);

    void Button5Click(vcl::TObject* Sender);
    void Button6Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);

private:
    // When the usual folder holds no game: the finder's search, on a thread of its own.
    void StartGameSearch();
    // The search's answer, on the window's thread, while it is still wanted.
    void GameSearchAnswered(const std::vector<find::FoundGame>& found);
    // A later answer is not wanted: the player chose (or started) meanwhile.
    static void DropGameSearch();

    // The finder set GamePath: the chooser opens there the next time.
    bool chooserAtGamePath_ = false;

    // Started again as an administrator for its folder (OpenStartedElevated): Start never asks
    // for those rights again.
    bool startedElevated_ = false;
};

extern TForm1* Form1;
